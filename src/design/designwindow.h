#pragma once

#include "design/layouthooks.h"
#include "design/pageplacement.h"
#include "model/workfolder.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

class Page;
class QPushButton;
struct ProgramState;
class ParagraphCountGroup;

// The design window (objectName "Form1"): draws the page it is given at 15
// twips per pixel - the page colour, the tiled background picture, every
// visible section box with its paragraphs, image, underline bar and options
// button, the selection frame - and reports clicks as signals. It holds no
// section data of its own: the Page is the truth and the caller calls
// refresh() after changing it. While the cover is shown it hides the page.
// The options buttons are real push buttons ("optionsButton(i)"), reached with Tab
// in slot order; refresh() brings them in step with the page.
class DesignWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DesignWindow(QWidget *parent = nullptr);

    // The page to draw (not owned; may be null). The preview placement writes
    // the window's size into it.
    void setPage(Page *page);
    Page *page() const { return m_page; }
    // The working folder: section images and the background picture are read
    // from its images folder.
    void setWorkFolder(const WorkFolder &work);
    const WorkFolder &workFolder() const { return m_work; }

    // Takes the window's size from the page and repaints.
    void refresh();

    // Switches the drawing of one section's box off and back on, as the
    // opening of a paragraph does while it loads the editor: meanwhile the
    // box shows what it showed when its drawing stopped, and the rest of the
    // window (the other boxes, the options buttons, the selection frame)
    // draws as usual. Switching it on requests no repaint. Calls nest.
    void setBoxRedraw(int slot, bool on);

    // The slot whose box shows the selection frame (NoSection: none).
    void setSelection(int slot);
    int selection() const { return m_selection; }

    // The cover picture over the whole window while no page is shown.
    void setCoverVisible(bool visible);
    bool isCoverVisible() const { return m_coverVisible; }

    // The preview browser: made a child of this window; whether it is shown
    // decides the view positionPageForm places.
    void setBrowser(QWidget *browser);
    QWidget *browser() const { return m_browser; }
    // Places this window in its parent (and the browser inside it) for the
    // view shown, from the main window's size in twips; a left below 0 is
    // kept at 0. Returns the placement so the caller can grey its background
    // for the preview.
    PagePlacement positionPageForm(const QSizeF &mainWindowTwips);

    // Opens the section image of a slot with the desktop's viewer: only an
    // existing GIF or JPEG file inside the images folder. Returns whether it
    // was handed over. Double-clicking an image and Edit Image come here.
    bool openImage(int slot);
    // Replaces QDesktopServices::openUrl (tests).
    void setUrlOpener(std::function<bool(const QUrl &)> opener);

    // Selection feedback for state.currentSection: shows or hides the
    // paragraph-count group, selects its button (with BusyState Busy, so the
    // command it runs leaves Modified alone), leaves BusyState Idle and draws
    // the frame on the current box only.
    void parame(ProgramState &state, ParagraphCountGroup *group);

    // Hooks for the layout engine: the focused widget's height, and the
    // selection frame cleared when the engine repaints the current box.
    LayoutHooks layoutHooks();

    // Geometry in pixels of this window's coordinates (the editors are
    // placed over the labels with these).
    QRect boxRect(int slot) const;
    QRect paragraphRect(int slot, int paragraph) const;
    QRect imageRect(int slot) const;
    QRect optionsButtonRect(int slot) const;
    QRect underlineRect(int slot) const;
    static int toPixels(float twips);

    QSize sizeHint() const override;

Q_SIGNALS:
    void labelClicked(int slot, int paragraph);
    void imageClicked(int slot);
    void imageDoubleClicked(int slot);
    void boxClicked(int slot);
    void optionsClicked(int slot);
    void underlineClicked(int slot);
    void backgroundClicked();
    // The link area over the cover picture (the product's web page).
    void coverLinkClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    enum class Target { None, Background, Box, Options, Label, Image, Underline, Cover, CoverLink };
    struct Hit
    {
        Target target = Target::None;
        int slot = -1;
        int paragraph = 0;
        bool operator==(const Hit &) const = default;
    };
    Hit hitTest(const QPoint &pos) const;
    void paintBackground(QPainter &painter, const QRect &exposed);
    void paintSlot(QPainter &painter, int slot);
    void paintCover(QPainter &painter);
    const QImage &picture(const QString &path);
    // The name inside the working folder of a file under it ("images/a.gif"),
    // or empty.
    QString workFileName(const QString &path) const;
    QRect coverLinkRect() const;
    void syncOptionsButtons();

    Page *m_page = nullptr;
    WorkFolder m_work;
    int m_selection = -1;
    bool m_coverVisible = false;
    QPointer<QWidget> m_browser;
    std::function<bool(const QUrl &)> m_opener;
    Hit m_pressed;
    QImage m_cover;
    struct CachedPicture
    {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    QHash<QString, CachedPicture> m_pictures;
    // Boxes whose drawing is off: what each showed then, and where.
    struct StillBox
    {
        int depth = 0;
        QRect rect;
        QPixmap picture;
    };
    QHash<int, StillBox> m_stillBoxes;
    std::vector<QPushButton *> m_optionsButtons; // by slot, made as slots come into use
};
