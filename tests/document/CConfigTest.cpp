#include "document/CConfig.h"

#include "tests/document/TempDir.h"
#include "tests/platform/AccentedNames.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/HugeFile.h"
#include "tests/platform/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

const std::string Fixtures = std::string(KESTRIN_FIXTURES) + "/document/";

std::vector<std::string> recentList(const CConfig& config)
{
    std::vector<std::string> list;
    for (int i = 0; !config.getLastInstallation(i).empty(); ++i)
        list.push_back(config.getLastInstallation(i));
    return list;
}

} // namespace

TEST(CConfig, WithoutAFileLoadFailsAndEveryEntryReadsEmpty)
{
    TempDir dir;
    CConfig config;
    const std::string path = dir.path("config.xml");
    EXPECT_FALSE(config.load(path));
    EXPECT_EQ("I couldn't open file for read: \n" + path, config.getError());
    EXPECT_EQ("", config.getOem("nom-programa"));
    EXPECT_EQ("", config.getLastInstallation(0));
    config.setConnectionType(1);
    EXPECT_EQ("", config.getConnectionValue("baud"));
}

TEST(CConfig, MalformedFilesFailWithTheFormatText)
{
    TempDir dir;
    const char* texts[] = {"", "\n\n", "<?xml version=\"1.0\"?>\n<config>\n</config>\n", "<config>\n\t<oem>\n</config>\n"};
    for (const char* text : texts) {
        TempDir::write(dir.path("config.xml"), text);
        CConfig config;
        EXPECT_FALSE(config.load(dir.path("config.xml"))) << text;
        EXPECT_EQ("Incorrect XML format", config.getError()) << text;
    }
}

// A file with CR LF line ends, references, a repeated key, five recent paths
// and its sections out of order is written back in the program's own layout.
TEST(CConfig, ReadsAFileAndWritesItBackInItsOwnLayout)
{
    CConfig config;
    ASSERT_TRUE(config.load(Fixtures + "config-crlf.xml")) << config.getError();
    EXPECT_EQ("Alarms & Co <North>", config.getOem("empresa"));
    EXPECT_EQ("AT&T \xe9", config.getOem("about"));
    EXPECT_EQ((std::vector<std::string>{"/home/i/one.qvi", "/home/i/two.qvi", "/home/i/three.qvi",
                                        "/home/i/four.qvi"}),
              recentList(config));
    config.setConnectionType(2);
    EXPECT_EQ("4", config.getConnectionValue("portcom"));

    std::string text;
    EXPECT_TRUE(config.toXml(text));
    EXPECT_EQ(TempDir::read(Fixtures + "config-saved.xml"), text);

    TempDir dir;
    ASSERT_TRUE(config.save(dir.path("config.xml")));
    EXPECT_EQ(text, TempDir::read(dir.path("config.xml")));
    CConfig again;
    ASSERT_TRUE(again.load(dir.path("config.xml")));
    std::string textAgain;
    again.toXml(textAgain);
    EXPECT_EQ(text, textAgain);
}

TEST(CConfig, EmptySettingsStillWriteEverySection)
{
    CConfig config;
    std::string text;
    config.toXml(text);
    EXPECT_EQ("<config>\n\t<oem>\n\t</oem>\n\t<ini>\n\t</ini>\n\t<conexions>\n\t</conexions>\n</config>\n", text);

    // Empty sections read back as leaves holding a tab and change nothing.
    TempDir dir;
    TempDir::write(dir.path("config.xml"), text);
    ASSERT_TRUE(config.load(dir.path("config.xml")));
    std::string again;
    config.toXml(again);
    EXPECT_EQ(text, again);
}

// The program's own default file has an empty recent list after its oem
// section: the empty section is no oem entry.
TEST(CConfig, AnEmptySectionIsNoEntryOfTheSectionBeforeIt)
{
    TempDir dir;
    const std::string text = "<config>\n\t<oem>\n\t\t<a>1</a>\n\t</oem>\n\t<ini>\n\t</ini>\n\t<conexions>\n"
                             "\t\t<modem>\n\t\t\t<b>2</b>\n\t\t</modem>\n\t\t<tcpip>\n\t\t</tcpip>\n\t</conexions>\n</config>\n";
    TempDir::write(dir.path("config.xml"), text);
    CConfig config;
    ASSERT_TRUE(config.load(dir.path("config.xml")));
    std::string saved;
    config.toXml(saved);
    EXPECT_EQ("<config>\n\t<oem>\n\t\t<a>1</a>\n\t</oem>\n\t<ini>\n\t</ini>\n\t<conexions>\n"
              "\t\t<modem>\n\t\t\t<b>2</b>\n\t\t</modem>\n\t</conexions>\n</config>\n",
              saved);
}

TEST(CConfig, KeysAskedForAreAddedAndWrittenEmpty)
{
    CConfig config;
    EXPECT_EQ("", config.getOem("icono"));
    config.setConnectionType(1);
    EXPECT_EQ("", config.getConnectionValue("paritat"));
    std::string text;
    config.toXml(text);
    EXPECT_EQ("<config>\n\t<oem>\n\t\t<icono></icono>\n\t</oem>\n\t<ini>\n\t</ini>\n\t<conexions>\n"
              "\t\t<local>\n\t\t\t<paritat></paritat>\n\t\t</local>\n\t</conexions>\n</config>\n",
              text);
}

TEST(CConfig, OnlyConnectionTypesOneToFourHaveSettings)
{
    const char* sections[] = {"local", "modem", "modem-gsm", "tcpip"};
    for (int type = -1; type <= 7; ++type) {
        CConfig config;
        config.setConnectionType(type);
        EXPECT_EQ(type, config.getConnectionType());
        const bool hasMap = type >= 1 && type <= 4;
        EXPECT_EQ(hasMap, config.setConnectionValue("portcom", "5")) << type;
        EXPECT_EQ(hasMap ? "5" : "", config.getConnectionValue("portcom")) << type;
        EXPECT_EQ("", config.getConnectionValue("ATOk")) << type;
        std::string text;
        config.toXml(text);
        if (hasMap)
            EXPECT_NE(std::string::npos, text.find(std::string("\t\t<") + sections[type - 1] + ">\n"
                                                   "\t\t\t<ATOk></ATOk>\n\t\t\t<portcom>5</portcom>\n"))
                << text;
        else
            EXPECT_NE(std::string::npos, text.find("\t<conexions>\n\t</conexions>\n")) << type;
    }
}

TEST(CConfig, RecentInstallationsKeepTheNewestFour)
{
    struct Case {
        std::vector<std::string> before;
        std::string added;
        std::vector<std::string> after;
    } cases[] = {
        {{"A", "B", "C", "D"}, "C", {"C", "A", "B", "D"}},
        {{"A", "B", "C", "D"}, "E", {"E", "A", "B", "C"}},
        {{"A", "B", "C", "D"}, "A", {"A", "B", "C", "D"}},
        {{"A", "B", "C", "D"}, "D", {"D", "A", "B", "C"}},
        {{"A", "B"}, "C", {"C", "A", "B"}},
        {{}, "A", {"A"}},
        {{"A", "B"}, "a", {"a", "A", "B"}},
    };
    for (const Case& c : cases) {
        CConfig config;
        for (auto it = c.before.rbegin(); it != c.before.rend(); ++it)
            config.addLastInstallation(*it);
        ASSERT_EQ(c.before, recentList(config));
        config.addLastInstallation(c.added);
        EXPECT_EQ(c.after, recentList(config)) << c.added;
    }
    CConfig config;
    config.addLastInstallation("A");
    EXPECT_EQ("", config.getLastInstallation(-1));
    EXPECT_EQ("", config.getLastInstallation(1));
}

TEST(CConfig, ClearKeepsTheBrandingTexts)
{
    CConfig config;
    ASSERT_TRUE(config.load(Fixtures + "config-crlf.xml"));
    config.setConnectionType(3);
    config.clear();
    EXPECT_EQ(0, config.getConnectionType());
    EXPECT_EQ("", config.getLastInstallation(0));
    EXPECT_EQ("QV Kestrin", config.getOem("nom-programa"));
    std::string text;
    config.toXml(text);
    EXPECT_NE(std::string::npos, text.find("\t<conexions>\n\t</conexions>\n"));
}

// Values holding markup characters survive a save and the next start.
TEST(CConfig, ValuesWithMarkupCharactersSurviveSaveAndLoad)
{
    TempDir dir;
    CConfig config;
    config.addLastInstallation("/home/i/<R&D> \"site\".qvi");
    config.setConnectionType(2);
    config.setConnectionValue("ATIniciar", "AT&F&C1<");
    ASSERT_TRUE(config.save(dir.path("config.xml")));

    CConfig again;
    ASSERT_TRUE(again.load(dir.path("config.xml"))) << again.getError();
    EXPECT_EQ("/home/i/<R&D> \"site\".qvi", again.getLastInstallation(0));
    again.setConnectionType(2);
    EXPECT_EQ("AT&F&C1<", again.getConnectionValue("ATIniciar"));
}

TEST(CConfig, AFileThatFailedToLoadIsKeptAsideBeforeTheFirstSave)
{
    TempDir dir;
    const std::string path = dir.path("config.xml");
    const std::string typo = TempDir::read(Fixtures + "config-typo.xml");
    TempDir::write(path, typo);

    CConfig config;
    EXPECT_FALSE(config.load(path));
    EXPECT_EQ("Incorrect XML format", config.getError());
    EXPECT_EQ("Mine", config.getOem("nom-programa")); // read before the fault
    EXPECT_EQ("/a.qvi", config.getLastInstallation(0));

    ASSERT_TRUE(config.save(path));
    EXPECT_EQ(typo, TempDir::read(path + ".bad"));
    CConfig saved;
    EXPECT_TRUE(saved.load(path));

    // Only the first save keeps it: later ones do not overwrite the copy.
    TempDir::write(path + ".bad", "kept");
    ASSERT_TRUE(config.save(path));
    EXPECT_EQ("kept", TempDir::read(path + ".bad"));
}

// Each start with an unusable file keeps it: a file kept from an earlier
// start may hold the installer's only copy of their settings, and whatever
// stands at a kept name (a link above all) is neither replaced nor written
// through. The same file met again is not copied twice.
TEST(CConfig, ASecondUnusableFileIsKeptBesideTheFirstNeverOverIt)
{
    TempDir dir;
    const std::string path = dir.path("config.xml");
    const std::string first = TempDir::read(Fixtures + "config-typo.xml");
    const std::string second = "<config>\n\t<oem>\n\t\t<nom-programa>Second</nom-programa>\n";
    const std::string elsewhere = dir.path("elsewhere.txt");
    TempDir::write(elsewhere, "not settings");

    struct Start {
        std::string contents;
        std::string keptAs;
    } starts[] = {
        {first, path + ".bad"},
        {second, path + ".bad.2"},
        {second, path + ".bad.2"},   // met again: the copy kept before serves
        {first + "\n", path + ".bad.4"},   // .bad.3 is a link
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.keptAs);
        if (s.keptAs == path + ".bad.4")
            std::filesystem::create_symlink(elsewhere, path + ".bad.3");
        TempDir::write(path, s.contents);
        CConfig config;
        EXPECT_FALSE(config.loadOrShipped(path));
        EXPECT_EQ(path + ": Incorrect XML format; kept as " + s.keptAs + ", the defaults are used", config.getError());
        EXPECT_EQ(s.contents, TempDir::read(s.keptAs));
        // The exit's save.
        ASSERT_TRUE(config.save(path)) << config.getError();
    }
    EXPECT_EQ(first, TempDir::read(path + ".bad"));
    EXPECT_EQ(second, TempDir::read(path + ".bad.2"));
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".bad.3"));
    EXPECT_EQ("not settings", TempDir::read(elsewhere));
    EXPECT_EQ(6u, dir.entryCount());   // config.xml, elsewhere.txt and four kept

    // A link at the first kept name, pointing at a file or at nothing, is
    // never written through by the save that keeps a file loaded with plain
    // load.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling);
        TempDir fresh;
        const std::string config = fresh.path("config.xml");
        const std::string target = fresh.path("target.txt");
        if (!dangling)
            TempDir::write(target, "not settings");
        std::filesystem::create_symlink(target, config + ".bad");
        TempDir::write(config, first);
        CConfig settings;
        EXPECT_FALSE(settings.load(config));
        ASSERT_TRUE(settings.save(config)) << settings.getError();
        EXPECT_EQ(first, TempDir::read(config + ".bad.2"));
        EXPECT_TRUE(std::filesystem::is_symlink(config + ".bad"));
        EXPECT_EQ(!dangling, std::filesystem::exists(target));
        if (!dangling)
            EXPECT_EQ("not settings", TempDir::read(target));
    }
}

TEST(CConfig, AProgramFolderNamedOutsideAsciiKeepsTheBadFileAsideToo)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path(KestrinUtf8));
    const std::string path = dir.path(Kestrin1252 + "/config.xml");
    TempDir::write(dir.path(KestrinUtf8 + "/config.xml"), TempDir::read(Fixtures + "config-typo.xml"));

    CConfig config;
    EXPECT_FALSE(config.load(path));
    ASSERT_TRUE(config.save(path)) << config.getError();
    EXPECT_EQ(TempDir::read(Fixtures + "config-typo.xml"), TempDir::read(dir.path(KestrinUtf8 + "/config.xml.bad")));
}

TEST(CConfig, AFailedSaveKeepsTheOldFile)
{
    TempDir dir;
    TempDir::write(dir.path("file"), "not a folder");
    CConfig config;
    config.getOem("nom-programa");
    const std::string path = dir.path("config.xml");
    TempDir::write(path, "<config>\n</config>\n");
    {
        FileSizeLimit limit;
        EXPECT_FALSE(config.save(path));
    }
    EXPECT_EQ("I couldn't write file: \n" + path, config.getError());
    EXPECT_EQ("<config>\n</config>\n", TempDir::read(path));

    const std::string unreachable = dir.path("file/config.xml");
    EXPECT_FALSE(config.save(unreachable));
    EXPECT_EQ("I couldn't open file for write: \n" + unreachable, config.getError());

    EXPECT_FALSE(config.save("/dev/full"));
    EXPECT_EQ("I couldn't open file for write: \n/dev/full", config.getError());
}

// At start-up a file that cannot be used gives way to the settings the
// program ships, and the message says which file and what was done.
TEST(CConfig, AFileThatCannotBeUsedGivesWayToTheShippedSettings)
{
    TempDir dir;
    const std::string path = dir.path("config.xml");
    Fifo fifo(dir.path("fifo.xml"));
    ASSERT_TRUE(fifo.isMade());
    const std::string typo = TempDir::read(Fixtures + "config-typo.xml");
    struct Case {
        std::string path;
        std::string contents; // written first unless empty
        std::string error;
        bool keptAside;
        uint64_t size = 0; // when set, a sparse file of that size beginning with contents
    } cases[] = {
        {path, typo, path + ": Incorrect XML format; kept as " + path + ".bad, the defaults are used", true},
        {path, "", "I couldn't open file for read: \n" + path + "; the defaults are used", false},
        // No save can write in its place.
        {fifo.getPath(), "",
         "I couldn't open file for read: \n" + fifo.getPath() +
             "\nIt is a FIFO (named pipe), not a file; the defaults are used, and the recent installations and the "
             "connection settings of this session will not be kept",
         false},
        // Refused from its size, unread, and renamed aside: no copy of it is made.
        {path, typo,
         "I couldn't open file for read: \n" + path +
             "\nThe file is larger than 64 MB: no file of its kind is that large; kept as " + path +
             ".bad, the defaults are used",
         true, JustTooLarge},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".bad");
        if (c.size != 0)
            ASSERT_TRUE(makeHugeFile(path, c.size, c.contents));
        else if (!c.contents.empty())
            TempDir::write(path, c.contents);
        CConfig config;
        EXPECT_FALSE(config.loadOrShipped(c.path));
        EXPECT_EQ(c.error, config.getError());
        EXPECT_EQ(c.keptAside, std::filesystem::exists(path + ".bad")) << c.error;
        if (c.keptAside && c.size == 0) {
            EXPECT_EQ(typo, TempDir::read(path + ".bad"));
        } else if (c.keptAside) {
            EXPECT_EQ(c.size, std::filesystem::file_size(path + ".bad"));
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        // Nothing of the bad file: the shipped texts and connection settings.
        EXPECT_EQ("", config.getOem("nom-programa")) << c.error;
        EXPECT_EQ("Kestrin", config.getOem("empresa")) << c.error;
        EXPECT_EQ("", config.getLastInstallation(0)) << c.error;
        config.setConnectionType(1);
        EXPECT_EQ("19200", config.getConnectionValue("baud")) << c.error;
        config.setConnectionType(3);
        EXPECT_EQ("9600", config.getConnectionValue("baud")) << c.error;
        EXPECT_EQ("1", config.getConnectionValue("portcom")) << c.error;
    }
    EXPECT_FALSE(fifo.waitedOn());

    // What the program ships is what it starts from.
    CConfig shipped;
    ASSERT_TRUE(shipped.load(std::string(KESTRIN_DATA) + "/config.xml"));
    CConfig taken;
    taken.loadOrShipped(path);
    std::string shippedText;
    std::string takenText;
    shipped.toXml(shippedText);
    taken.toXml(takenText);
    EXPECT_EQ(shippedText, takenText);

    TempDir::write(path, TempDir::read(std::string(KESTRIN_DATA) + "/config.xml"));
    EXPECT_TRUE(taken.loadOrShipped(path));
}

namespace {

// The first bytes of a file and its size, to tell it is the file it was.
std::string headAndSize(const std::string& path, size_t headBytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(headBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(headBytes));
    head.resize(static_cast<size_t>(in.gcount()));
    std::error_code ec;
    return head + " / " + std::to_string(std::filesystem::file_size(path, ec));
}

} // namespace

// A settings file the program did not read holds settings nobody has seen:
// the exit's save never replaces it unseen, nor writes through a link into
// a file elsewhere. A file not read is renamed aside, which costs nothing at
// any size; a link is kept as the link, whatever it names left alone; a
// folder stands as it is and the save says it could not write. With plain
// load the first save keeps the file the same way.
TEST(CConfig, ASettingsFileThatWasNotReadIsNeverReplacedUnseen)
{
    const std::string typo = TempDir::read(Fixtures + "config-typo.xml");
    enum Kind { TooLarge, LinkToTooLarge, LinkToMalformed, DanglingLink, Folder };
    const char* const tooLargeText = "\nThe file is larger than 64 MB: no file of its kind is that large";
    for (const bool atStart : {true, false}) {
        for (const Kind kind : {TooLarge, LinkToTooLarge, LinkToMalformed, DanglingLink, Folder}) {
            SCOPED_TRACE(std::to_string(kind) + (atStart ? " at start" : " plain load"));
            TempDir dir;
            const std::string path = dir.path("config.xml");
            std::filesystem::create_directory(dir.path("site"));
            const std::string elsewhere = dir.path("site/settings.xml");
            const std::string original = kind == TooLarge ? path : elsewhere;
            if (kind == TooLarge || kind == LinkToTooLarge) {
                ASSERT_TRUE(makeHugeFile(original, JustTooLarge, typo));
            }
            if (kind == LinkToMalformed)
                TempDir::write(original, typo);
            if (kind == Folder)
                std::filesystem::create_directory(path);
            if (kind == LinkToTooLarge || kind == LinkToMalformed || kind == DanglingLink)
                std::filesystem::create_symlink(elsewhere, path);
            const std::string before = kind == DanglingLink || kind == Folder ? "" : headAndSize(original, typo.size());

            CConfig config;
            if (atStart) {
                EXPECT_FALSE(config.loadOrShipped(path));
                const std::string kept = "; kept as " + path + ".bad, the defaults are used";
                const std::string unread = "I couldn't open file for read: \n" + path;
                const std::string messages[] = {
                    unread + tooLargeText + kept,
                    unread + tooLargeText + kept,
                    path + ": Incorrect XML format" + kept,
                    unread + "\nIt is a link to " + elsewhere + ", which does not exist" + kept,
                    unread + "\nIt is a folder, not a file; the defaults are used, and the recent installations and "
                             "the connection settings of this session will not be kept",
                };
                EXPECT_EQ(messages[kind], config.getError());
            } else {
                EXPECT_FALSE(config.load(path));
            }
            config.addLastInstallation("/sites/new.qvi");
            // The exit's save.
            const bool saved = config.save(path);

            if (kind == Folder) {
                EXPECT_FALSE(saved);
                EXPECT_EQ("I couldn't open file for write: \n" + path, config.getError());
                EXPECT_TRUE(std::filesystem::is_directory(path));
                EXPECT_EQ(2u, dir.entryCount());
                continue;
            }
            ASSERT_TRUE(saved) << config.getError();
            if (kind == TooLarge) {
                EXPECT_EQ(before, headAndSize(path + ".bad", typo.size()));
            } else {
                EXPECT_TRUE(std::filesystem::is_symlink(path + ".bad"));
                std::error_code ec;
                EXPECT_EQ(elsewhere, std::filesystem::read_symlink(path + ".bad", ec).string());
                EXPECT_EQ(kind != DanglingLink, std::filesystem::exists(elsewhere));
                if (kind != DanglingLink) {
                    EXPECT_EQ(before, headAndSize(elsewhere, typo.size()));
                }
            }
            EXPECT_FALSE(std::filesystem::is_symlink(path));
            CConfig written;
            ASSERT_TRUE(written.load(path)) << written.getError();
            EXPECT_EQ("/sites/new.qvi", written.getLastInstallation(0));
            EXPECT_EQ(3u, dir.entryCount());   // config.xml, config.xml.bad, site
        }
    }
}

// Run without root's rights, as the installer's own account runs the
// program. A file that cannot be read is kept aside like any file not read.
// Where nothing can be kept (a program folder that takes no new names, its
// config.xml writable), the start-up message says why, and the exit leaves
// the file as it is and says the settings were not saved.
TEST(CConfig, AFileThatCannotBeReadOrKeptIsLeftAsItIs)
{
    const std::string typo = TempDir::read(Fixtures + "config-typo.xml");
    enum Kind { WriteOnly, MalformedInLockedFolder, TooLargeInLockedFolder };
    for (const Kind kind : {WriteOnly, MalformedInLockedFolder, TooLargeInLockedFolder}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        ::chmod(dir.path("").c_str(), 0755);
        const std::string folder = dir.path("program");
        const std::string results = dir.path("results");
        std::filesystem::create_directory(folder);
        std::filesystem::create_directory(results);
        ::chmod(results.c_str(), 0777);
        const std::string path = folder + "/config.xml";
        if (kind == TooLargeInLockedFolder) {
            ASSERT_TRUE(makeHugeFile(path, JustTooLarge, typo));
        } else {
            TempDir::write(path, typo);
        }
        ::chmod(path.c_str(), kind == WriteOnly ? 0222 : 0666);
        ::chmod(folder.c_str(), kind == WriteOnly ? 0777 : 0555);
        const std::string before = headAndSize(path, typo.size());

        // What the program says at start and at exit, and whether it saved.
        EXPECT_TRUE(unprivileged([&] {
            CConfig config;
            config.loadOrShipped(path);
            std::string told = config.getError() + "\n--\n";
            config.addLastInstallation("/sites/new.qvi");
            told += config.save(path) ? "saved" : "not saved: " + config.getError();
            TempDir::write(results + "/told", told);
            return true;
        }));
        const std::string told = TempDir::read(results + "/told");
        ::chmod(folder.c_str(), 0755);
        const std::string unread = "I couldn't open file for read: \n" + path;
        if (kind == WriteOnly) {
            EXPECT_EQ(unread + "\nIt cannot be read: Permission denied; kept as " + path +
                          ".bad, the defaults are used\n--\nsaved",
                      told);
            EXPECT_EQ(before, headAndSize(path + ".bad", typo.size()));
            CConfig written;
            ASSERT_TRUE(written.load(path)) << written.getError();
            EXPECT_EQ("/sites/new.qvi", written.getLastInstallation(0));
            continue;
        }
        const std::string failure = kind == MalformedInLockedFolder
                                        ? path + ": Incorrect XML format"
                                        : unread + "\nThe file is larger than 64 MB: no file of its kind is that large";
        EXPECT_EQ(failure + "; I couldn't keep it as " + path + ".bad (Permission denied), the defaults are used\n--\n" +
                      "not saved: I couldn't open file for write: \n" + path + ".bad (Permission denied)",
                  told);
        EXPECT_EQ(before, headAndSize(path, typo.size()));
        EXPECT_EQ(1u, dir.entryCount("program"));
    }
}

// Whatever stands at the path and was not read, the start-up message says
// why, for the installer to mend it; of a folder or a FIFO, which no save
// can replace, it also says that this session's settings will not be kept,
// as the exit then finds. The unreadable file is met with the installer's
// own rights, as the program runs.
TEST(CConfig, TheStartUpMessageSaysWhyAFileWasNotRead)
{
    enum Kind { DanglingLink, Unreadable, Folder, FifoFile, LinkToFolder };
    const std::string notKept =
        ", and the recent installations and the connection settings of this session will not be kept";
    const struct {
        const char* name;
        Kind kind;
        const char* reason;   // the line after the path; a link's target follows its first words
        bool keptAside;       // as config.xml.bad, and the exit writes a fresh file
    } cases[] = {
        {"dangling link", DanglingLink, "It is a link to ", true},
        {"unreadable file", Unreadable, "It cannot be read: Permission denied", true},
        {"folder", Folder, "It is a folder, not a file", false},
        {"FIFO", FifoFile, "It is a FIFO (named pipe), not a file", false},
        {"link to a folder", LinkToFolder, "It is a folder, not a file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::chmod(dir.path("").c_str(), 0777);
        const std::string path = dir.path("config.xml");
        const std::string gone = dir.path("site/settings.xml");
        std::unique_ptr<Fifo> fifo;
        std::string reason = c.reason;
        switch (c.kind) {
        case DanglingLink:
            std::filesystem::create_symlink(gone, path);
            reason += gone + ", which does not exist";
            break;
        case Unreadable:
            TempDir::write(path, TempDir::read(Fixtures + "config-typo.xml"));
            ::chmod(path.c_str(), 0222);
            break;
        case Folder: std::filesystem::create_directory(path); break;
        case FifoFile:
            fifo = std::make_unique<Fifo>(path);
            ASSERT_TRUE(fifo->isMade());
            break;
        case LinkToFolder:
            std::filesystem::create_directories(dir.path("site"));
            std::filesystem::create_symlink(dir.path("site"), path);
            break;
        }
        // What the program says at start and at exit.
        const auto run = [&path] {
            CConfig config;
            config.loadOrShipped(path);
            std::string told = config.getError() + "\n--\n";
            config.addLastInstallation("/sites/new.qvi");
            return told + (config.save(path) ? "saved" : "not saved: " + config.getError());
        };
        std::string told;
        if (c.kind == Unreadable) {
            const std::string results = dir.path("told");
            ASSERT_TRUE(unprivileged([&] {
                TempDir::write(results, run());
                return true;
            }));
            told = TempDir::read(results);
        } else {
            told = run();
        }
        const std::string unread = "I couldn't open file for read: \n" + path + "\n" + reason;
        if (c.keptAside) {
            EXPECT_EQ(unread + "; kept as " + path + ".bad, the defaults are used\n--\nsaved", told);
            CConfig written;
            ASSERT_TRUE(written.load(path)) << written.getError();
            EXPECT_EQ("/sites/new.qvi", written.getLastInstallation(0));
        } else {
            EXPECT_EQ(unread + "; the defaults are used" + notKept + "\n--\nnot saved: I couldn't open file for write: \n" +
                          path,
                      told);
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        }
        if (fifo)
            EXPECT_FALSE(fifo->waitedOn());
    }
}
