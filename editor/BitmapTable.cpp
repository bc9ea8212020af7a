/*
 * Keeps one process-wide table of editor bitmaps, filled once by LoadBitmapTable under a mutex.
 * Entry 0 is an empty bitmap and entry i + 1 is the i-th entry of resources::kBitmaps, taken from
 * BitmapCache when it has it and loaded from resources/img otherwise. Later calls return at once,
 * so only the first IGraphics passed does the loading. TableBitmap gives an empty bitmap for 0,
 * negative numbers and numbers past the end.
 */
#include "editor/BitmapTable.h"

#include <mutex>
#include <string>
#include <vector>

#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/IGraphics.h"
#include "resources/img/BitmapList.h"

namespace editor {
namespace {

std::mutex& TableMutex()
{
    static std::mutex m;
    return m;
}

std::vector<IBitmap>& Table()
{
    static std::vector<IBitmap> table;
    return table;
}

} // namespace

void LoadBitmapTable(IGraphics& graphics)
{
    std::lock_guard lock(TableMutex());
    std::vector<IBitmap>& table = Table();
    if (!table.empty())
        return;
    table.reserve(resources::kBitmapCount + 1);
    table.emplace_back();
    for (const resources::BitmapInfo& info : resources::kBitmaps) {
        IBitmap b = BitmapCache::Instance().Find(info.number, info.frames);
        if (b.Empty())
            b = graphics.LoadIBitmap(info.number, (std::string("resources/img/") + info.file).c_str(), info.frames);
        table.push_back(b);
    }
}

int BitmapTableSize()
{
    std::lock_guard lock(TableMutex());
    return static_cast<int>(Table().size());
}

const IBitmap& TableBitmap(int number)
{
    static const IBitmap kEmpty;
    // Filled once under the lock before any editor reads it, never changed.
    const std::vector<IBitmap>& table = Table();
    return (number > 0 && number < static_cast<int>(table.size())) ? table[static_cast<std::size_t>(number)] : kEmpty;
}

} // namespace editor
