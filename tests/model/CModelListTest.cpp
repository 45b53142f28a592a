/*
 * Checks how the files of a folder become a list of model ids with their versions. The directory
 * listing delivers the matching names sorted, scan() stores them and buildModels() groups them by
 * id, so the tests call both before they read counts or entries. The folders are temporary and
 * filled with stub files, since only the names matter here.
 */
#include "model/CModelList.h"
#include "platform/DirectoryListing.h"
#include "tests/model/CModelTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

void touch(const CModelTempFolder& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        folder.write(name, "<model/>");
    }
}

} // namespace

TEST(DirectoryListing, MatchesWildcardsLikeTheModelPattern)
{
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"KX100-2.xml", true},
        {"-.xml", true},
        {"A1-2-b.xml", true},
        {"A.1-2.xml", true},
        {"KX100.xml", false},
        {"KX100-2.xml.bak", false},
        {"KX100-2.XML", false},
        {"KX100-2.xm", false},
        {"", false},
    };
    // The pattern must cover the whole name and respects case, so ".xml.bak" and ".XML" fail. A
    // star may match nothing, which lets "-.xml" through.
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.name, "*-*.xml"), c.matches) << c.name;
    }
    EXPECT_TRUE(matchesPattern("abc", "a?c"));
    EXPECT_FALSE(matchesPattern("ac", "a?c"));
    EXPECT_TRUE(matchesPattern("", "*"));
    EXPECT_TRUE(matchesPattern("aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*b"));
    // There is no b at the end, so a matcher that tried every way of sharing out the letters among
    // the stars would do a great deal of work before failing.
    EXPECT_FALSE(matchesPattern("aaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*b"));
}

TEST(DirectoryListing, ListsMatchingFilesSortedAndSkipsFolders)
{
    CModelTempFolder folder;
    touch(folder, {"Z9-1.xml", "A1-3.xml", "readme.txt", "A1-2.xml"});
    // This folder's name fits the pattern, so only its being a folder keeps it out of the list.
    fs::create_directory(fs::path(folder.path()) / "B-1.xml");

    std::vector<std::string> names = listDirectory(folder.path(), "*-*.xml");
    EXPECT_EQ(names, (std::vector<std::string>{"A1-2.xml", "A1-3.xml", "Z9-1.xml"}));
    EXPECT_TRUE(listDirectory(folder.path() + "/missing", "*").empty());
}

TEST(CModelList, GroupsVersionsUnderModelIdsInFileOrder)
{
    CModelTempFolder folder;
    // The files are created out of order. Names sort by character code, so capital B comes before
    // small a, and "A1" and "a1" are two models. "notes.xml" has no dash and is left out.
    touch(folder, {"B7-1.xml", "A1-3.xml", "A1-2.xml", "a1-9.xml", "notes.xml"});

    CModelList list;
    list.scan(folder.path());
    list.buildModels();

    ASSERT_EQ(list.getModelCount(), 3);
    EXPECT_EQ(list.getModel(0), "A1");
    EXPECT_EQ(list.getModel(1), "B7");
    EXPECT_EQ(list.getModel(2), "a1");
    EXPECT_EQ(list.getModel(3), "");
    EXPECT_EQ(list.getModel(-1), "");

    ASSERT_EQ(list.getVersionCount("A1"), 2);
    EXPECT_EQ(list.getVersion("A1", 0), "2");
    EXPECT_EQ(list.getVersion("A1", 1), "3");
    EXPECT_EQ(list.getVersion("A1", 2), "");
    EXPECT_EQ(list.getVersion("A1", -1), "");
    EXPECT_EQ(list.getVersionCount("a1"), 1);
    EXPECT_EQ(list.getVersionCount("C3"), 0);
    EXPECT_EQ(list.getVersion("C3", 0), "");
}

TEST(CModelList, VersionIsTheTextUpToTheFinalExtension)
{
    // Model id and version must rebuild the file name, since loading opens
    // models/<id>-<version>.xml.
    struct Case {
        const char* name;
        const char* model;
        const char* version;
    } cases[] = {
        {"KX100-2.xml", "KX100", "2"},
        {"A1-2-b.xml", "A1", "2-b"},
        {"A.1-2.xml", "A.1", "2"},
        {"KX100-2.0.xml", "KX100", "2.0"},
        {"-1.xml", "", "1"},
        {"A-.xml", "A", ""},
    };
    // The id ends at the first dash and the version at the last dot, so "A1-2-b.xml" splits into
    // "A1" and "2-b". Either part may be empty.
    for (const Case& c : cases) {
        EXPECT_EQ(CModelList::modelIdOf(c.name), c.model) << c.name;
        EXPECT_EQ(CModelList::versionOf(c.name), c.version) << c.name;
    }
}

TEST(CModelList, ScanWithoutMatchesKeepsThePreviousNames)
{
    CModelTempFolder withModels;
    touch(withModels, {"KX100-2.xml"});
    CModelTempFolder empty;
    touch(empty, {"other.txt"});

    CModelList list;
    list.scan(withModels.path());
    // Neither an empty result nor a missing folder wipes the names of the first scan.
    list.scan(empty.path());
    list.scan(empty.path() + "/missing");
    list.buildModels();
    ASSERT_EQ(list.getModelCount(), 1);
    EXPECT_EQ(list.getVersion("KX100", 0), "2");

    CModelTempFolder other;
    touch(other, {"KX7-1.xml"});
    // A scan that finds something replaces the earlier names instead of adding to them, so KX100
    // is gone.
    list.scan(other.path());
    list.buildModels();
    ASSERT_EQ(list.getModelCount(), 1);
    EXPECT_EQ(list.getModel(0), "KX7");
}
