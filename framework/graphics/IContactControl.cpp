/*
 * The value returns to 0 and is sent when the press ends, whether by release or by lost capture.
 */
#include "framework/graphics/IContactControl.h"

void IContactControl::OnMouseUp(int, int, const IMouseMod&)
{
    mValue = 0.0;
    SendUserEdit();
}

void IContactControl::OnMouseCaptureLost()
{
    mValue = 0.0;
    SendUserEdit();
}
