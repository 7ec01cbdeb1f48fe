// Every key and every form of recording is documented wherever people look for it:
// each key of the player's table (PLAYERKeyName) in the README's table of zorpplay's
// keys, zorpplay(6)'s KEYS section and zorpplay --help; each key of the demo's table
// (DemoKeyByte) in the README's table of keys, both manual pages' KEYS sections and
// zorpplay --help; each file ending of the recorder's forms (VIDEOKindEnding) in the
// README's table of endings, zorpplay(6), --help and the refusal of a wrong name. The
// tables are the programs' own, so an entry added there and nowhere else fails here,
// naming the entry and the document that lacks it.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/ZORPDEMO.h"
#include "media/VIDEO.h"
#include "player/PLAYER.h"
#include "tests/support/run_program.h"

namespace {

using zorptest::ReadWholeFile;

std::string sourceFile(const std::string &path) { return ReadWholeFile(std::string(ZORP_SOURCE_DIR) + "/" + path); }

std::string trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// The text between `start` and the next `end` after it (empty when there is no start).
std::string between(const std::string &text, const std::string &start, const std::string &end) {
    const size_t from = text.find(start);
    if (from == std::string::npos) return "";
    const size_t to = text.find(end, from + start.size());
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The names of the player's own keys, from its table.
std::vector<std::string> playerKeys() {
    std::vector<std::string> names;
    for (int row = 0; PLAYERKeyName(row) != nullptr; row++) names.push_back(PLAYERKeyName(row));
    return names;
}

// The demo's keys, from its table, by the names the documents give them: a character as
// itself, the two others by name.
std::vector<std::string> demoKeys() {
    const std::map<int, std::string> spelled = {{27, "Escape"}, {' ', "Space"}};
    std::vector<std::string> names;
    for (int row = 0; DemoKeyByte(row) != -1; row++) {
        const int key = DemoKeyByte(row);
        const auto name = spelled.find(key);
        if (name != spelled.end())
            names.push_back(name->second);
        else if (std::isgraph(key))
            names.push_back(std::string(1, char(key)));
        else
            ADD_FAILURE() << "the demo's key " << key
                          << " has no name in tests/player/documented_test.cpp: add it to `spelled` in demoKeys()";
    }
    return names;
}

// Splits "Escape, q, Q" into its names.
void addNames(const std::string &list, std::set<std::string> *names) {
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!trimmed(name).empty()) names->insert(trimmed(name));
}

// The keys in the first column of the README table whose header row is `header`.
std::set<std::string> readmeTable(const std::string &header) {
    std::set<std::string> names;
    bool inTable = false;
    for (const std::string &line : lines(sourceFile("README.md"))) {
        if (trimmed(line) == header) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        const std::string row = trimmed(line);
        if (row.rfind("|", 0) != 0) break;
        if (row.rfind("|---", 0) == 0) continue;
        addNames(row.substr(1, row.find('|', 1) - 1), &names);
    }
    return names;
}

// The keys a manual page's KEYS section tags (the line after each .TP: `.BR F11 ", " Alt+Enter`).
std::set<std::string> manualPageKeys(const std::string &path) {
    std::set<std::string> names;
    bool tagNext = false;
    for (const std::string &line : lines(between(sourceFile(path), ".SH KEYS", "\n.SH "))) {
        if (tagNext) {
            std::string tag = line.substr(line.find(' ') + 1);
            for (size_t quoted; (quoted = tag.find("\", \"")) != std::string::npos;) tag.replace(quoted, 4, ",");
            addNames(tag, &names);
        }
        tagNext = line == ".TP";
    }
    return names;
}

// Whether the paragraph of zorpplay --help on the keys names the key as a word of its own.
bool helpNames(const std::string &key) {
    const std::string paragraph = between(PLAYERHelp, "Keys while playing:", "\n\n");
    const auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+'; };
    for (size_t at = paragraph.find(key); at != std::string::npos; at = paragraph.find(key, at + 1)) {
        const size_t after = at + key.size();
        if ((at == 0 || !partOfName(paragraph[at - 1])) && (after == paragraph.size() || !partOfName(paragraph[after])))
            return true;
    }
    return false;
}

struct Document {
    std::string name;
    std::set<std::string> keys;
};

void expectEveryKeyIn(const std::vector<std::string> &keys, const std::string &table,
                      const std::vector<Document> &documents) {
    ASSERT_FALSE(keys.empty()) << "no key found in " << table;
    for (const Document &document : documents) {
        ASSERT_FALSE(document.keys.empty()) << "no key found in " << document.name;
        for (const std::string &key : keys)
            EXPECT_EQ(document.keys.count(key), 1u)
                << "the key " << key << " of " << table << " is missing from " << document.name;
    }
    for (const std::string &key : keys)
        EXPECT_TRUE(helpNames(key)) << "the key " << key << " of " << table
                                    << " is missing from zorpplay --help (PLAYERHelp in player/PLAYER.cpp, "
                                       "its paragraph \"Keys while playing:\")";
}

TEST(DocumentedKeys, EveryPlayerKeyIsInTheReadmeTheManualPageAndHelp) {
    expectEveryKeyIn(
        playerKeys(), "the player's key table (player/show.cpp)",
        {
            {"README.md's table \"Key | Effect in `zorpplay`\"", readmeTable("| Key | Effect in `zorpplay` |")},
            {"package/zorpplay.6.in's KEYS section", manualPageKeys("package/zorpplay.6.in")},
        });
}

TEST(DocumentedKeys, EveryDemoKeyIsInTheReadmeBothManualPagesAndHelp) {
    expectEveryKeyIn(demoKeys(), "the demo's key table (demo/ZORPDEMO.cpp)",
                     {
                         {"README.md's table \"Key | Effect\"", readmeTable("| Key | Effect |")},
                         {"package/zorpdemo.6.in's KEYS section", manualPageKeys("package/zorpdemo.6.in")},
                         {"package/zorpplay.6.in's KEYS section", manualPageKeys("package/zorpplay.6.in")},
                     });
}

// The file endings of the recorder's forms, every kind after none.
std::vector<std::string> recordingEndings() {
    std::vector<std::string> endings;
    for (int kind = int(VIDEOKind::none) + 1; *VIDEOKindEnding(VIDEOKind(kind)) != '\0'; kind++)
        endings.push_back(VIDEOKindEnding(VIDEOKind(kind)));
    return endings;
}

TEST(DocumentedRecordings, EveryEndingIsInTheReadmeTheManualPageHelpAndTheRefusal) {
    const std::vector<std::string> endings = recordingEndings();
    ASSERT_FALSE(endings.empty()) << "no form of recording has an ending";
    const std::set<std::string> readme = readmeTable("| Ending | Video | Sound | For |");
    const std::string manualPage = sourceFile("package/zorpplay.6.in");
    // A name with no form's ending is refused with a line that names every ending.
    const zorptest::ProgramResult refusal = zorptest::RunProgram(
        {std::string(ZORP_RUN_DIR) + "/zorpplay", "--record", "clip.none"}, {}, std::chrono::seconds(30));
    ASSERT_TRUE(refusal.ended);
    ASSERT_EQ(refusal.status, 2) << refusal.err;
    for (const std::string &ending : endings) {
        const std::string missing =
            "the ending " + ending + " of the recorder's forms (media/VIDEO.cpp) is missing from ";
        EXPECT_EQ(readme.count("`" + ending + "`"), 1u) << missing << "README.md's table \"Ending | Video | ...\"";
        EXPECT_NE(manualPage.find("\n.B " + ending + "\n"), std::string::npos)
            << missing << "package/zorpplay.6.in (a .TP entry \".B " << ending << "\")";
        EXPECT_NE(std::string(PLAYERHelp).find("FILE" + ending), std::string::npos)
            << missing << "zorpplay --help (PLAYERHelp in player/PLAYER.cpp, --record FILE" << ending << ")";
        EXPECT_NE(refusal.err.find(ending), std::string::npos)
            << missing << "zorpplay's refusal of a wrong --record name (player/PLAYER.cpp): " << refusal.err;
    }
}

}  // namespace
