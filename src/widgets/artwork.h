#pragma once
// The launcher's pictures, drawn at build time (drawartwork) and compiled in as resources.
// Names: bg_main, bg_setgame, bg_setlang, bg_progress (1024 x 768); <button>_normal, _hot, _down,
// _disabled for main_game, main_edit, main_progress, game1 to game5, progress_game1 to progress_game5
// (the progress screen's tabs), lang_cant, lang_mand, lang_mute, back, help, exit and player_exit;
// exporting (the export window's 255 x 120 panel); app_icon (the 256 x 256 application icon, also
// installed into the desktop's icon theme); opening (the opening movie's first scene, 1024 x 768).
#include <QPixmap>
#include <QString>

class HotButton;

namespace Artwork {
// The picture of that name; a null pixmap for an unknown name. Needs a QGuiApplication.
QPixmap pixmap(const QString& name);
// Gives button the four pictures name_normal, name_hot, name_down and name_disabled (and so the
// normal picture's size).
void setButtonPictures(HotButton& button, const QString& name);
} // namespace Artwork
