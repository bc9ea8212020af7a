#include "framework/graphics/x11/X11KeyText.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/Text.h"

namespace x11 {
namespace {

// The locale the environment names for character handling, when it is a
// UTF-8 one ("de_DE.UTF-8", "el_GR.utf8@euro"); else "C", which libxkbcommon
// reads as en_US.UTF-8.
std::string ComposeLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const std::string_view locale(value);
        const std::size_t dot = locale.find('.');
        if (dot == std::string_view::npos)
            return "C";
        const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
        return text::EqualsNoCase(codeset, "UTF-8") || text::EqualsNoCase(codeset, "utf8") ? std::string(locale) : "C";
    }
    return "C";
}

// The process's Compose table, made once and kept (immutable); its reference
// count is not atomic, so states are made and dropped under the mutex.
struct ComposeTable {
    std::mutex mutex;
    xkb_compose_table* table = nullptr;
};

ComposeTable& Compose()
{
    static ComposeTable* compose = [] {
        auto* c = new ComposeTable;
        if (xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES)) {
            c->table =
                xkb_compose_table_new_from_locale(context, ComposeLocale().c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
            if (!c->table) // a locale without a table of its own
                c->table = xkb_compose_table_new_from_locale(context, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
            xkb_context_unref(context); // the table keeps its own reference
        }
        return c;
    }();
    return *compose;
}

// The letters of a symbol: one printable character, or nothing.
std::string Letters(xkb_keysym_t sym)
{
    const std::uint32_t c = xkb_keysym_to_utf32(sym);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return std::string();
    char buf[8] = {};
    xkb_keysym_to_utf8(sym, buf, sizeof(buf));
    return buf;
}

KeyText::Typed OwnLetters(xkb_keysym_t sym)
{
    std::string letters = Letters(sym);
    const bool taken = !letters.empty();
    return {std::move(letters), taken};
}

} // namespace

KeyText::KeyText()
{
    ComposeTable& c = Compose();
    std::lock_guard lock(c.mutex);
    if (c.table)
        mCompose = xkb_compose_state_new(c.table, XKB_COMPOSE_STATE_NO_FLAGS);
}

KeyText::~KeyText()
{
    if (!mCompose)
        return;
    ComposeTable& c = Compose();
    std::lock_guard lock(c.mutex);
    xkb_compose_state_unref(mCompose);
}

void KeyText::Reset()
{
    if (mCompose)
        xkb_compose_state_reset(mCompose);
}

KeyText::Typed KeyText::Press(KeySym keySym)
{
    const auto sym = static_cast<xkb_keysym_t>(keySym);
    if (!mCompose || xkb_compose_state_feed(mCompose, sym) == XKB_COMPOSE_FEED_IGNORED)
        return OwnLetters(sym);
    switch (xkb_compose_state_get_status(mCompose)) {
    case XKB_COMPOSE_COMPOSING:
        return {std::string(), true};
    case XKB_COMPOSE_COMPOSED: {
        char buf[64] = {};
        xkb_compose_state_get_utf8(mCompose, buf, sizeof(buf));
        std::string letters = buf[0] ? std::string(buf) : Letters(xkb_compose_state_get_one_sym(mCompose));
        Reset();
        return {std::move(letters), true};
    }
    case XKB_COMPOSE_CANCELLED:
        // A key that fits no sequence ends it and types nothing.
        Reset();
        return {std::string(), true};
    case XKB_COMPOSE_NOTHING:
    default:
        return OwnLetters(sym);
    }
}

} // namespace x11
