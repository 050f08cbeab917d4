#pragma once
// The launcher's games: the one table of what each game is. Every other part asks it (the package format,
// the export, the checker, the editor, the screens, the reports and the artwork) instead of naming game
// numbers: a new game, or a game that starts to speak, is a row here (plus its engine movie).
//
// Header-only data, so that the artwork tool (built before the libraries) reads the same names and colours.
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace content {

// What a game's questions are made of in the package.
enum class Material {
    Pictures, // one picture per question (data/game1/data/content/)
    List,     // a list of "sound<TAB>text" lines (data/GameData/gameN.txt)
    Texts,    // one text per file (data/GameData/gameN/)
};

// What the texts of a game's list are, and so how their codes are typed.
enum class ListText {
    None,      // no list
    Character, // one character each, typed with the character's code
    Phrase,    // a phrase, typed as each character's code in turn, one space apart
    Sentence,  // a sentence; no codes
};

// How a game's speed is told: the time a question takes, the time a character takes, or characters a
// minute (where faster is more).
enum class SpeedUnit { SecondsPerQuestion, SecondsPerCharacter, CharactersPerMinute };

struct GameInfo {
    int number;             // 1 to 5: the number the launcher, the package and the record know it by
    const char* name;       // its name in Traditional Chinese: the source text of its translation
    const char* glyph;      // the character on its card
    std::uint32_t colour;   // 0xRRGGBB: its card, its tab and its lines in charts
    Material material;      //
    const char* listFile;   // package-relative list of its questions (Material::List), else nullptr
    ListText listText;      // what that list's texts are
    bool speaks;            // it plays a sound per question: sound folders, a language to choose
    const char* dictionary; // package-relative file of its codes, or nullptr when it has none
    const char* table;      // that dictionary's table
    int dictMode;           // the export's DictMode of that dictionary: 1 characters, 2 phrases; 0 none
    int defaultSeconds;     // its time per question when tamo.ini sets none (content/practicesettings.h)
    SpeedUnit speedUnit;    //
};

// The translation context of the games' names.
inline constexpr const char* GameNameContext = "ScreenBase";

inline constexpr std::array<GameInfo, 5> Games = {{
    {1, QT_TRANSLATE_NOOP("ScreenBase", "縱橫筆形"), "筆", 0xff705a, Material::Pictures, nullptr, ListText::None, false,
     nullptr, nullptr, 0, 3, SpeedUnit::SecondsPerQuestion},
    {2, QT_TRANSLATE_NOOP("ScreenBase", "單字練習區"), "字", 0x46a0fa, Material::List, "data/GameData/game2.txt",
     ListText::Character, true, "data/jex_char.db", "Char", 1, 10, SpeedUnit::SecondsPerCharacter},
    {3, QT_TRANSLATE_NOOP("ScreenBase", "詞組訓練營"), "詞", 0x5fbe50, Material::List, "data/GameData/game3.txt",
     ListText::Phrase, true, "data/jex_phrase.db", "Phrase", 2, 15, SpeedUnit::SecondsPerCharacter},
    {4, QT_TRANSLATE_NOOP("ScreenBase", "句子試煉場"), "句", 0xaa6ef0, Material::List, "data/GameData/game4.txt",
     ListText::Sentence, false, nullptr, nullptr, 0, 120, SpeedUnit::CharactersPerMinute},
    {5, QT_TRANSLATE_NOOP("ScreenBase", "詩文挑戰站"), "詩", 0xfaa532, Material::Texts, nullptr, ListText::None, false,
     nullptr, nullptr, 0, 10, SpeedUnit::CharactersPerMinute},
}};

inline constexpr int GameCount = int(Games.size()); // numbered FirstGame to LastGame, with no gap
inline constexpr int FirstGame = Games.front().number;
inline constexpr int LastGame = Games.back().number;

// The game numbered number, or nullptr when there is none.
constexpr const GameInfo* gameInfo(int number) {
    for (const GameInfo& g : Games)
        if (g.number == number)
            return &g;
    return nullptr;
}
constexpr bool isGame(int number) {
    return gameInfo(number) != nullptr;
}
constexpr bool hasList(int number) {
    const GameInfo* g = gameInfo(number);
    return g && g->material == Material::List;
}
constexpr bool speaks(int number) {
    const GameInfo* g = gameInfo(number);
    return g && g->speaks;
}
constexpr bool hasDictionary(int number) {
    const GameInfo* g = gameInfo(number);
    return g && g->dictionary;
}
// The game whose dictionary holds single characters' codes (what a phrase's codes are made of); 0 for none.
constexpr int characterGame() {
    for (const GameInfo& g : Games)
        if (g.listText == ListText::Character && g.dictionary)
            return g.number;
    return 0;
}
// Whether a round of the game is a text typed character by character (a sentence of a list, a line of a
// text): its figures count the characters typed right, and its misses are counted per character.
constexpr bool typesLines(int number) {
    const GameInfo* g = gameInfo(number);
    return g && (g->listText == ListText::Sentence || g->material == Material::Texts);
}

// The game whose dictionary the export opens as DictMode mode; 0 for none.
constexpr int gameOfDictMode(int mode) {
    for (const GameInfo& g : Games)
        if (mode != 0 && g.dictMode == mode)
            return g.number;
    return 0;
}
constexpr ListText listText(int number) {
    const GameInfo* g = gameInfo(number);
    return g ? g->listText : ListText::None;
}

} // namespace content
