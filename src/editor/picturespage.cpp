#include "editor/picturespage.h"

#include "content/packagecheck.h"
#include "editor/editing.h"
#include "editor/pageaction.h"
#include "services/regularfile.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace editor {

PicturesPage::PicturesPage(Editing& editing, QWidget* parent) : QWidget(parent), m_editing(editing) {
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("遊戲 1 的圖片"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(64, 64));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_preview = new QLabel(this);
    m_preview->setAccessibleName(tr("圖片預覽"));
    m_preview->setMinimumSize(260, 260);
    m_preview->setAlignment(Qt::AlignCenter);
    connect(m_list, &QListWidget::currentRowChanged, this, &PicturesPage::showPreview);

    auto* buttons = new QHBoxLayout;
    auto makeAction = [&](const QString& text, const QKeySequence& key, const std::function<void()>& slot) {
        addPageAction(this, buttons, text, key, slot);
    };
    makeAction(tr("新增圖片…"), QKeySequence(Qt::Key_Insert), [this] { askAdd(); });
    makeAction(tr("重新命名…"), QKeySequence(Qt::Key_F2), [this] { askRename(); });
    makeAction(tr("刪除"), QKeySequence(Qt::Key_Delete), [this] { removePicture(m_list->currentRow()); });
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addWidget(m_preview);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body);
    setFocusProxy(m_list);
}

QPixmap PicturesPage::pixmapOf(int row) const {
    const QList<content::Picture>& pictures = m_editing.content().edits().pictures;
    if (row < 0 || row >= pictures.size())
        return {};
    const content::Picture& p = pictures.at(row);
    QPixmap pixmap;
    if (!p.newBytes.isEmpty())
        pixmap.loadFromData(p.newBytes);
    else
        pixmap.load(m_editing.content().path(content::Game1Folder + p.originalName));
    return pixmap;
}

void PicturesPage::reload() {
    const int current = m_list->currentRow();
    m_list->clear();
    const QList<content::Picture>& pictures = m_editing.content().edits().pictures;
    for (int i = 0; i < pictures.size(); ++i) {
        auto* item = new QListWidgetItem(QIcon(pixmapOf(i)), pictures.at(i).fileName, m_list);
        if (!content::isTypableKey(pictures.at(i).fileName))
            item->setBackground(QColor(0xfd, 0xe2, 0xe1));
    }
    if (current >= 0 && m_list->count() > 0)
        m_list->setCurrentRow(std::min(current, m_list->count() - 1));
}

void PicturesPage::select(int row) {
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
    m_list->setFocus();
}

void PicturesPage::showPreview() {
    const QPixmap pixmap = pixmapOf(m_list->currentRow());
    m_preview->setPixmap(
        pixmap.isNull() ? QPixmap() : pixmap.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString PicturesPage::nameFor(const QString& imageFile, const QString& key) const {
    QString stem = QFileInfo(imageFile).completeBaseName().toLower();
    stem.replace(QRegularExpression(QStringLiteral("[^a-z0-9_-]+")), QStringLiteral("-"));
    if (stem.isEmpty() || stem == QLatin1String("-"))
        stem = QStringLiteral("pic");
    const QString base = QStringLiteral("k") + key.toUpper() + QLatin1Char('-') + stem;
    QSet<QString> taken;
    for (const content::Picture& p : m_editing.content().edits().pictures)
        taken.insert(p.fileName.toLower());
    QString name = base + QStringLiteral(".png");
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = base + QStringLiteral("-%1.png").arg(n);
    return name;
}

bool PicturesPage::addPicture(const QString& imageFile, const QString& key) {
    if (key.size() != 1 || !content::isTypableKey(QStringLiteral("k") + key)) {
        m_editing.tell(tr("按鍵要是一個英文字母（A 至 Z）。"));
        return false;
    }
    // A FIFO or a device chosen by mistake is refused before it is read.
    QFile file;
    if (const Status open = RegularFile::open(imageFile, file); !open) {
        m_editing.tell(tr("無法讀取圖片 %1：%2").arg(imageFile, open.detail()));
        return false;
    }
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_editing.tell(tr("無法讀取圖片 %1：%2").arg(imageFile, reader.errorString()));
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString name = nameFor(imageFile, key);
    m_editing.change(tr("新增圖片 %1").arg(name), [&](content::Edits& e) {
        e.pictures.append({name, QString(), png});
    });
    select(m_list->count() - 1);
    return true;
}

bool PicturesPage::renamePicture(int row, const QString& newName) {
    QList<content::Picture> pictures = m_editing.content().edits().pictures;
    if (row < 0 || row >= pictures.size())
        return false;
    const QString name = newName.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith('.')) {
        m_editing.tell(tr("「%1」不能當作檔名。").arg(name));
        return false;
    }
    // The launcher's rule for a picture's name: a name it would skip is no name for a picture.
    switch (content::pictureFault(name)) {
    case content::PictureFault::NotPicture:
        m_editing.tell(tr("「%1」不能當作圖片的檔名：要以 .png 結尾。").arg(name));
        return false;
    case content::PictureFault::UnsafeName:
        m_editing.tell(tr("「%1」不能當作圖片的檔名：遊戲載入不到檔名有 # ? % 或控制字元的圖片。").arg(name));
        return false;
    case content::PictureFault::NoKey:
        m_editing.tell(tr("「%1」不能當作圖片的檔名：第二個字要是要按的字母鍵（A 至 Z）。").arg(name));
        return false;
    case content::PictureFault::None:
        break;
    }
    for (int i = 0; i < pictures.size(); ++i) {
        if (i != row && pictures.at(i).fileName.compare(name, Qt::CaseInsensitive) == 0) {
            m_editing.tell(tr("已經有一張叫「%1」的圖片。").arg(name));
            return false;
        }
    }
    m_editing.change(tr("重新命名圖片"), [&](content::Edits& e) { e.pictures[row].fileName = name; });
    return true;
}

void PicturesPage::removePicture(int row) {
    if (row < 0 || row >= m_editing.content().edits().pictures.size())
        return;
    m_editing.change(tr("刪除圖片"), [&](content::Edits& e) { e.pictures.removeAt(row); });
}

void PicturesPage::askAdd() {
    const QString file = QFileDialog::getOpenFileName(this, tr("新增圖片"), QDir::homePath(),
                                                      tr("圖片 (*.png *.jpg *.jpeg *.bmp *.gif *.svg);;所有檔案 (*)"));
    if (file.isEmpty())
        return;
    bool ok = false;
    const QString key = QInputDialog::getText(this, tr("按鍵"), tr("看到這張圖片時要按的字母鍵（A 至 Z）："),
                                              QLineEdit::Normal, QString(), &ok);
    if (ok)
        addPicture(file, key.trimmed());
}

void PicturesPage::askRename() {
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("重新命名"), tr("新的檔名（第二個字是要按的鍵）："),
                                               QLineEdit::Normal, m_list->currentItem()->text(), &ok);
    if (ok)
        renamePicture(row, name);
}

} // namespace editor
