#pragma once
// The report viewer of the preview: one page of a laid-out report at a time, drawn at a zoom, with
// the page surrounded by some dead space and scrolled by the view's own scroll bars. The zoom is a
// setting (page width, whole page) or a percentage of the page's real size on the screen.
#include "platform/report/Document.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace kavro::framework {

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget* parent = nullptr);

    // Shows the document from its first page.
    void setDocument(report::Document document);
    const report::Document& document() const { return document_; }
    bool hasDocument() const { return produced_; }

    int pageCount() const { return document_.pageCount(); }
    // The page shown, from 1; 0 without pages.
    int AbsolutePageNo() const { return page_; }

    // Pages outside the document go to its first or last. Every request reports the page shown.
    void GotoPage(int page);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return zoomPercentage_; }
    // Sets the percentage and the setting Percentage.
    void setZoomPercentage(int percent);
    // Screen pixels to the millimetre at the current zoom.
    double pixelsPerMm() const;

    int deadSpace() const { return deadSpace_; }
    void setDeadSpace(int pixels);

    QString statusText() const { return status_; }
    // The current page as drawn (null without pages).
    QImage pageImage() const;

    // The print dialog, then the document on the chosen printer.
    void Print();

signals:
    void pageChanged(int page);
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSizePx() const;
    QPoint pageOrigin() const;
    void updateScrollBars();
    void setStatus(const QString& text);

    report::Document document_;
    bool produced_ = false;
    int page_ = 0;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int zoomPercentage_ = 100;
    int deadSpace_ = 30;
    QString status_;
    mutable QImage cache_;
    mutable int cachePage_ = 0;
    mutable double cacheDpi_ = 0;
};

} // namespace kavro::framework
