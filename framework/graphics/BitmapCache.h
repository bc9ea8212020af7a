// The process-wide cache of editor pictures, keyed by number. A picture is
// decoded once and shared by every editor of the process.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "framework/graphics/IBitmap.h"

class BitmapCache {
public:
    static BitmapCache& Instance();

    // The cached picture with this number divided into nFrames frames, or an
    // empty bitmap.
    IBitmap Find(int id, int nFrames = 1);
    // The picture with this number, decoded from the embedded PNG resource of
    // that number when not cached yet. Only names ending in "png" (any case)
    // are loaded; anything else, or a missing or unreadable resource, gives an
    // empty bitmap.
    IBitmap Load(int id, const char* name, int nFrames = 1);
    // Puts pixels under a number (pictures made at run time, tests).
    void Insert(int id, std::shared_ptr<const BitmapPixels> pixels);
    void Remove(int id);

private:
    std::mutex mMutex;
    std::map<int, std::shared_ptr<const BitmapPixels>> mPictures;
};
