#pragma once
// CjkFont: finds a font file on this machine that covers Chinese, for Ruffle to draw the movies'
// device text with (Ruffle has no system fonts of its own), and reads the face names it carries.
#include <QByteArray>
#include <QStringList>

namespace CjkFont {
// A .ttf/.otf/.ttc file with Traditional Chinese glyphs: fontconfig's choice where fontconfig is
// present, else the first known file in the usual font folders. Empty when none is found.
QString locate();

// Names of the first face in a TrueType/OpenType file or collection, without duplicates: its
// Unicode full names (name id 4) in table order, then its other full names, then its family names
// (name id 1). Empty for anything unreadable.
QStringList faceNames(const QByteArray& fontData);
} // namespace CjkFont
