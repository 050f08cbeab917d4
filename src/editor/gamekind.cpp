#include "editor/gamekind.h"

#include <QCoreApplication>

namespace editor {

QString materialName(const content::GameInfo& game) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("editor", text); };
    switch (game.material) {
    case content::Material::Pictures:
        return tr("圖片");
    case content::Material::Texts:
        return tr("文章");
    case content::Material::List:
        break;
    }
    switch (game.listText) {
    case content::ListText::Character:
        return tr("單字");
    case content::ListText::Phrase:
        return tr("詞語");
    case content::ListText::Sentence:
    case content::ListText::None:
        break;
    }
    return tr("句子");
}

} // namespace editor
