/*
 * Checks the editor's file-name helpers as plain string functions: making a file name from a name,
 * splitting a path into its folder and extension, and adding a default extension only where none
 * was typed.
 */
#include <gtest/gtest.h>

#include "editor/menus/FileNames.h"

namespace {

TEST(FileNames, ProposedFileNames)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a/b:c", "a_b_c"}, {"<>:\"/\\|?*", "_________"}, {"Plain Name 7", "Plain Name 7"}, {"", ""}, {"..", ".."},
    };
    // Each of the nine characters in the second case becomes one underscore, while an empty name
    // and ".." come through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(editor::ProposedFileName(c.name), c.expected) << c.name;
    // No fixed buffer: a long name comes through whole.
    const std::string longName(1000, 'n');
    EXPECT_EQ(editor::ProposedFileName(longName + "/"), longName + "_");
}

TEST(FileNames, FoldersAndExtensions)
{
    const struct {
        const char* path;
        const char* folder;
        const char* extension;
    } cases[] = {
        {"/home/u/samples/[file name is ignored]", "/home/u/samples", ""},
        {"/home/u/a.b/scale.TUN", "/home/u/a.b", "TUN"},
        {"/home/u/a.b/scale", "/home/u/a.b", ""},
        {"C:\\Samples\\kick.wav", "C:\\Samples", "wav"},
        {"/mixed\\sep/x.kbm", "/mixed\\sep", "kbm"},
        {"/file.fxp", "/", "fxp"},
        {"name.tun", "", "tun"},
        {"", "", ""},
    };
    // Both slash and backslash separate, and the last one splits. A dot in a folder such as "a.b"
    // is no extension, and a file at the root keeps "/" as its folder.
    for (const auto& c : cases) {
        EXPECT_EQ(editor::FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(editor::ExtensionOf(c.path), c.extension) << c.path;
    }
    const std::string deep = "/" + std::string(600, 'd') + "/f";
    // The folder is the path less its last two characters, "/f".
    EXPECT_EQ(editor::FolderOf(deep), deep.substr(0, deep.size() - 2));
}

TEST(FileNames, DefaultExtensionOnlyWhenNoneWasTyped)
{
    EXPECT_EQ(editor::WithDefaultExtension("/t/bank", "fxb"), "/t/bank.fxb");
    EXPECT_EQ(editor::WithDefaultExtension("/t/bank.fxb", "fxb"), "/t/bank.fxb");
    // An extension already typed is kept, even one other than the default.
    EXPECT_EQ(editor::WithDefaultExtension("/t/bank.old", "fxb"), "/t/bank.old");
    EXPECT_EQ(editor::WithDefaultExtension("/t.d/bank", "fxp"), "/t.d/bank.fxp");
    EXPECT_EQ(editor::WithDefaultExtension("", "fxp"), "");
    // An empty path, or one ending in a separator, gets nothing added.
    EXPECT_EQ(editor::WithDefaultExtension("/t/", "fxp"), "/t/");
}

} // namespace
