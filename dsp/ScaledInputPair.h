// Two sources, each scaled by its own amount (two levelled audio inputs, two
// modulations with their depths). Their parameters sit at four consecutive
// block indices: scale 1, input 1, scale 2, input 2.
#pragma once

struct ScaledInputPair {
    const double* input1 = nullptr;
    double scale1;
    const double* input2 = nullptr;
    double scale2;

    explicit constexpr ScaledInputPair(double scale) : scale1(scale), scale2(scale) {}

    // Sets the parameter `offset` places after scale 1; `resolve` turns an
    // input's selector position into its source (null for none).
    template <class Resolve>
    void Set(unsigned offset, double value, Resolve&& resolve)
    {
        switch (offset) {
        case 0:
            scale1 = value;
            break;
        case 1:
            input1 = resolve(value);
            break;
        case 2:
            scale2 = value;
            break;
        case 3:
            input2 = resolve(value);
            break;
        default:
            break;
        }
    }

    bool AnyConnected() const { return input1 || input2; }
    // An unconnected input reads 0 (still scaled, so an infinite scale gives NaN
    // as a connected silent input would).
    double First() const { return scale1 * (input1 ? *input1 : 0.0); }
    double Second() const { return scale2 * (input2 ? *input2 : 0.0); }
    double Sum() const { return First() + Second(); }
};
