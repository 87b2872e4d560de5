#pragma once

#include "pageoptions/pagesite.h"

class MainWindow;

// The page list, the page shown and the working folder of a main window, as
// PageCreation uses them.
class MainWindowPages final : public PageSite
{
public:
    explicit MainWindowPages(MainWindow *main) : m_main(main) {}

    QList<QByteArray> pageNames() const override;
    int shownPage() const override;
    const WorkFolder &workFolder() const override;
    bool saveShownPage() override;
    void clearDesignForNewPage() override;
    void addPage(const QByteArray &name) override;
    void removePage(const QByteArray &name) override;
    void showPage(const QByteArray &name) override;

private:
    MainWindow *m_main;
};
