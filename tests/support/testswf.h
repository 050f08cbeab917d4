#pragma once
// TestSwf: writes the small AVM1 Flash movies the player tests need, byte by byte.
// A movie is "FWS", version, file length, stage rectangle, frame rate and count, then tags
// (each a 10-bit code and a length); AVM1 code runs from DoAction tags and clip events.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace TestSwf {

inline void appendU16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}
inline void appendU32(QByteArray& out, quint32 v) {
    appendU16(out, quint16(v & 0xffff));
    appendU16(out, quint16(v >> 16));
}
inline QByteArray cstr(const QString& s) {
    return s.toUtf8() + '\0';
}

// A RECT in twips: 5 bits telling the field width, then xmin, xmax, ymin, ymax.
inline QByteArray rect(int xmin, int xmax, int ymin, int ymax) {
    const int nbits = 16;
    QByteArray out;
    quint64 acc = 0;
    int used = 0;
    auto put = [&](quint32 value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++used == 8) {
                out.append(char(acc & 0xff));
                acc = 0;
                used = 0;
            }
        }
    };
    put(nbits, 5);
    for (int v : {xmin, xmax, ymin, ymax})
        put(quint32(v) & 0xffff, nbits);
    if (used > 0)
        out.append(char((acc << (8 - used)) & 0xff));
    return out;
}

inline QByteArray tag(int code, const QByteArray& body) {
    QByteArray out;
    appendU16(out, quint16((code << 6) | 0x3f)); // always the long form: any length fits
    appendU32(out, quint32(body.size()));
    return out + body;
}
inline QByteArray showFrame() {
    QByteArray out;
    appendU16(out, quint16(1 << 6));
    return out;
}

// AVM1 code.
struct Actions {
    QByteArray code;

    Actions& op(quint8 action) {
        code.append(char(action));
        return *this;
    }
    Actions& withData(quint8 action, const QByteArray& data) {
        code.append(char(action));
        appendU16(code, quint16(data.size()));
        code.append(data);
        return *this;
    }
    Actions& push(const QString& s) { return withData(0x96, QByteArray(1, '\0') + cstr(s)); }
    Actions& push(qint32 i) {
        QByteArray d(1, 7);
        appendU32(d, quint32(i));
        return withData(0x96, d);
    }
    Actions& getVariable() { return op(0x1C); }
    Actions& setVariable() { return op(0x1D); }
    Actions& setMember() { return op(0x4F); }
    Actions& callMethod() { return op(0x52); }
    Actions& newObject() { return op(0x40); }
    Actions& pop() { return op(0x17); }
    Actions& stop() { return op(0x07); }
    // fscommand(command, args) with both texts fixed.
    Actions& fscommand(const QString& command, const QString& args = {}) {
        return withData(0x83, cstr("FSCommand:" + command) + cstr(args));
    }
    // fscommand(command, <top of stack>): GetURL2 takes the target from the stack.
    Actions& fscommandOfTop(const QString& command) {
        // The URL must lie below the target: push it, swap (0x4D) the two.
        push("FSCommand:" + command);
        op(0x4D);
        QByteArray flags(1, '\0');
        return withData(0x9A, flags);
    }
    // Skips the next `bytes` bytes of code when the top of the stack is true.
    Actions& ifTrue(qint16 bytes) {
        QByteArray d;
        appendU16(d, quint16(bytes));
        return withData(0x9D, d);
    }
    // Pushes an anonymous function(params) whose body is `body`.
    Actions& function(const QStringList& params, const Actions& body) {
        QByteArray d = cstr(QString());
        appendU16(d, quint16(params.size()));
        for (const QString& p : params)
            d += cstr(p);
        appendU16(d, quint16(body.code.size()));
        withData(0x9B, d);
        code += body.code;
        return *this;
    }
    QByteArray end() const { return code + '\0'; }
};

inline QByteArray doAction(const Actions& a) {
    return tag(12, a.end());
}

// One clip event handler: flags as in ClipEventFlags (first byte: key up 0x80, key down 0x40,
// mouse up 0x20, mouse down 0x10, mouse move 0x08, unload 0x04, enter frame 0x02, load 0x01).
struct ClipAction {
    quint32 events;
    Actions actions;
};
enum ClipEvent : quint32 { KeyDown = 0x40, MouseDown = 0x10, EnterFrame = 0x02 };

// An empty sprite (id) placed at depth with clip event handlers.
inline QByteArray spriteWithHandlers(quint16 id, quint16 depth, const QList<ClipAction>& handlers) {
    QByteArray sprite;
    appendU16(sprite, id);
    appendU16(sprite, 1);
    sprite += showFrame();
    sprite += QByteArray(2, '\0');

    QByteArray place;
    place.append(char(0x80 | 0x02)); // clip actions, character
    appendU16(place, depth);
    appendU16(place, id);
    appendU16(place, 0);
    quint32 all = 0;
    for (const ClipAction& h : handlers)
        all |= h.events;
    appendU32(place, all);
    for (const ClipAction& h : handlers) {
        appendU32(place, h.events);
        const QByteArray body = h.actions.end();
        appendU32(place, quint32(body.size()));
        place += body;
    }
    appendU32(place, 0);
    return tag(39, sprite) + tag(26, place);
}

// A device-font text field (id, font id) showing text in black on the stage at (x, y) twips.
inline QByteArray deviceText(quint16 fontId, quint16 id, const QString& text, int x, int y, int w, int h) {
    QByteArray font;
    appendU16(font, fontId);
    font.append(char(0x04)); // wide codes, no glyphs: a device font
    font.append(char(0));    // language
    const QByteArray name = "_sans";
    font.append(char(name.size()));
    font += name;
    appendU16(font, 0); // no glyphs
    appendU16(font, 2); // code table offset

    QByteArray edit;
    appendU16(edit, id);
    edit += rect(x, x + w, y, y + h);
    edit.append(char(0x80 | 0x08 | 0x04 | 0x01)); // text, read-only, colour, font
    edit.append(char(0x10));                      // not selectable
    appendU16(edit, fontId);
    appendU16(edit, 960); // 48 px
    edit += QByteArray::fromHex("000000ff");
    edit += cstr(QString());
    edit += cstr(text);

    QByteArray place;
    place.append(char(0x02));
    appendU16(place, 1);
    appendU16(place, id);
    return tag(48, font) + tag(37, edit) + tag(26, place);
}

// An input text field bound to the variable `variable` of the timeline it is placed on, named
// `name` so it can be focused; device font, black on white, 32 px.
inline QByteArray inputText(quint16 fontId, quint16 id, quint16 depth, const QString& name, const QString& variable) {
    QByteArray font;
    appendU16(font, fontId);
    font.append(char(0x04));
    font.append(char(0));
    const QByteArray fontName = "_sans";
    font.append(char(fontName.size()));
    font += fontName;
    appendU16(font, 0);
    appendU16(font, 2);

    QByteArray edit;
    appendU16(edit, id);
    edit += rect(400, 7600, 400, 1400);
    edit.append(char(0x04 | 0x01)); // colour, font
    edit.append(char(0x08));        // border
    appendU16(edit, fontId);
    appendU16(edit, 640);
    edit += QByteArray::fromHex("000000ff");
    edit += cstr(variable);

    QByteArray place;
    place.append(char(0x20 | 0x02)); // name, character
    appendU16(place, depth);
    appendU16(place, id);
    place += cstr(name);
    return tag(48, font) + tag(37, edit) + tag(26, place);
}

// A whole movie of 400 x 300 pixels: `frames` lists each frame's tags (ShowFrame is added); its
// stage is `background` (red, green, blue), white unless told.
inline QByteArray movie(const QList<QByteArray>& frames, int fps = 30, int version = 8,
                        const QByteArray& background = QByteArray::fromHex("ffffff")) {
    QByteArray body = rect(0, 8000, 0, 6000);
    appendU16(body, quint16(fps << 8));
    appendU16(body, quint16(frames.size()));
    body += tag(69, QByteArray(4, '\0')); // file attributes: AVM1
    body += tag(9, background);
    for (const QByteArray& frame : frames)
        body += frame + showFrame();
    body += QByteArray(2, '\0');

    QByteArray out("FWS");
    out.append(char(version));
    appendU32(out, quint32(8 + body.size()));
    return out + body;
}

// A one-frame movie that sends each (command, args) pair once, in order, then stops.
inline QByteArray commands(const QList<QPair<QString, QString>>& sent) {
    Actions a;
    for (const auto& [command, args] : sent)
        a.fscommand(command, args);
    a.stop();
    return movie({doAction(a)});
}

} // namespace TestSwf
