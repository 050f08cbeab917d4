#pragma once
// KeysPage: the desk's page of the class's Cangjie keys (全班字根): the keyboard of the radicals coloured by
// how often the class typed each where it was needed (the picture of the pupil's progress screen), and the
// confusions that cost the class most, with how many pupils made each. Widgets named for tests:
// "classKeyboard", "classConfusions", "classKeysState".
#include <QWidget>

class QLabel;
class QTableWidget;

namespace desk {

struct ClassData;
class KeyboardPicture;

class KeysPage : public QWidget {
    Q_OBJECT
public:
    explicit KeysPage(QWidget* parent = nullptr);
    void showClass(const ClassData& data);

private:
    KeyboardPicture* m_keyboard = nullptr;
    QLabel* m_state = nullptr;
    QTableWidget* m_confusions = nullptr;
};

} // namespace desk
