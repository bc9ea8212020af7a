/*
 * Keeps decoded pictures in one map keyed by number, guarded by a mutex. Load decodes a missing
 * PNG resource and stores it, Find only reads, and Insert and Remove let other code replace or
 * drop entries. Each bitmap returned wraps the shared pixels with the given frame count.
 */
#include "framework/graphics/BitmapCache.h"

#include <cstring>
#include <string>

#include "platform/Text.h"
#include "framework/graphics/PngDecoder.h"
#include "platform/Resources.h"

BitmapCache& BitmapCache::Instance()
{
    static BitmapCache cache;
    return cache;
}

IBitmap BitmapCache::Find(int id, int nFrames)
{
    std::lock_guard lock(mMutex);
    auto it = mPictures.find(id);
    return it == mPictures.end() ? IBitmap() : IBitmap(it->second, id, nFrames);
}

IBitmap BitmapCache::Load(int id, const char* name, int nFrames)
{
    const std::size_t n = name ? std::strlen(name) : 0;
    // Only the last three characters are compared, so "x.PNG" and "png" both pass; the resource
    // itself is looked up by the number, never by this name.
    if (n < 3 || !text::EqualsNoCase(std::string_view(name + n - 3, 3), "png"))
        return IBitmap();
    std::lock_guard lock(mMutex);
    auto it = mPictures.find(id);
    if (it == mPictures.end()) {
        const std::string resName = std::to_string(id);
        const platform::Resource res = platform::FindResource(resName.c_str(), "PNG");
        auto pixels = gfx::DecodePng(res.data, res.size);
        if (!pixels)
            return IBitmap();
        it = mPictures.emplace(id, std::move(pixels)).first;
    }
    return IBitmap(it->second, id, nFrames);
}

void BitmapCache::Insert(int id, std::shared_ptr<const BitmapPixels> pixels)
{
    std::lock_guard lock(mMutex);
    if (pixels)
        mPictures[id] = std::move(pixels);
}

void BitmapCache::Remove(int id)
{
    std::lock_guard lock(mMutex);
    mPictures.erase(id);
}
