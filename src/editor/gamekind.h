#pragma once
// What a game's material is called on the editor's pages and in its dialogs: 圖片, 單字, 詞語, 句子 or 文章,
// from the games table (content/games.h).
#include "content/games.h"

#include <QString>

namespace editor {

QString materialName(const content::GameInfo& game);

} // namespace editor
