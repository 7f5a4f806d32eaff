#include "platform/print_surface.h"

#include "platform/messagebox.h"
#include "platform/window_support.h"

namespace {
// Stands in until the printer back end is built: refuses to start.
class NoPrinter final : public PrintSurface {
public:
    bool Begin(PageOrientation) override { return false; }
    void NewPage(PageOrientation) override {}
    bool End() override { return false; }
    QString Destination() const override { return {}; }
    int PageWidth() const override { return 0; }
    int PageHeight() const override { return 0; }
    void SetFont(const PrintFont&) override {}
    void SetColour(const QColor&) override {}
    void SetMonochrome(bool) override {}
    void SetTransparent(bool) override {}
    void SetBackColour(const QColor&) override {}
    void SetPen(int, PenStyle) override {}
    void Text(int, int, const QString&) override {}
    int TextWidth(const QString&) const override { return 0; }
    int TextHeight(const QString&) const override { return 0; }
    void Line(int, int, int, int) override {}
    void Box(int, int, int, int, bool) override {}
    void Picture(const QImage&, int, int, int, int) override {}
};

PrintSurfaceFactory& Factory()
{
    static PrintSurfaceFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<PrintSurface> OpenPrintJob(const QString& jobName)
{
    if (Factory()) {
        if (auto surface = Factory()(jobName))
            return surface;
    }
    return std::make_unique<NoPrinter>();
}

void SetPrintSurfaceFactory(PrintSurfaceFactory factory) { Factory() = std::move(factory); }

void ReportPrinterNotAvailable(QWidget* parent)
{
    PlayAlertSoundHook();
    ShowMessage(QStringLiteral("Printer Not Available"), QStringLiteral("Error Detected"),
                MsgButtons::Ok, MsgIcon::Information, parent);
}
