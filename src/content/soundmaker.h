#pragma once
// Spoken sounds for games 2 and 3, made the way the sample package's build makes them: espeak-ng speaks the
// text (voice "yue" for Cantonese, "cmn-latn-pinyin" for Mandarin, which reads Traditional characters by
// their pinyin) and lame encodes it as a 48 kbit/s mono mp3. Recorded files are taken as they are when they
// are mp3, converted by lame when they are WAV or AIFF, and by ffmpeg for anything else.
#include "content/gameformat.h"
#include "services/status.h"

#include <QString>
#include <QStringList>

namespace content::sound {

// The programs that speech synthesis needs and this machine lacks (empty when it can speak).
QStringList missingSpeechTools();
QString voice(Language language);

// Speaks text into a new mp3 at mp3Path. The failure names a missing program (NotFound), the program that
// failed with its own words, or the file that was not made.
Status speak(Language language, const QString& text, const QString& mp3Path);

// Makes an mp3 at mp3Path from a recording; fails as speak() does, or naming the recording not copied.
Status importRecording(const QString& source, const QString& mp3Path);

} // namespace content::sound
