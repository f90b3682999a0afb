// The printing windows' read-only boxes hold what the settings file or a dialog put in
// them: a character composed by the input method (a dead key and a letter) is neither
// shown in them nor saved from them. The same on a real keyboard: tst_readonly_desktop.
#include "platform/IniFile.h"
#include "printing/FPP_.h"
#include "printing/F_DbP.h"
#include "printing/FormPRT.h"
#include "printing/PRT_Globals.h"
#include "printing/PRT_InitPrinter.h"
#include "ReadOnlyRig.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace ReadOnlyRigData;
using Rig = ReadOnlyRig;

VbForm& openWindow(const QString& window)
{
    if (window == QLatin1String("FormPRT")) {
        FormPRT& f = FormPRT::instance();
        f.Show();
        return f;
    }
    if (window == QLatin1String("FPP_")) {
        FPP_& f = FPP_::instance();
        f.Show();
        return f;
    }
    F_DbP& f = F_DbP::instance();
    f.Show();
    return f;
}

// Closes the window the way that stores its boxes: OK for the printer set-up, any close
// for the files printed to disk; the print destination stores nothing of the box.
void closeWindow(const QString& window, VbForm& f)
{
    if (window == QLatin1String("FormPRT"))
        static_cast<FormPRT&>(f).Cmd_OK->click();
    else
        f.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TstReadOnlyBoxes : public QObject
{
    Q_OBJECT
  private slots:
    void composedCharacter_data();
    void composedCharacter();
};

void TstReadOnlyBoxes::composedCharacter_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("file"); // where the window stores the box, "" when nowhere
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    const char* printerBoxes[][2] = {{"Txt_H", "Lunghezza"},     {"Txt_W", "Larghezza"},
                                     {"Txt_Nor", "FontNorm"},    {"Txt_DNor", "FontNSiz"},
                                     {"Txt_Comp", "FontComp"},   {"Txt_DComp", "FontCSiz"},
                                     {"Txt_SComp", "FontSComp"}, {"Txt_DSComp", "FontSCSiz"}};
    for (const auto& b : printerBoxes)
        QTest::addRow("printer set-up, %s", b[0])
            << "FormPRT" << b[0] << true << Prt << PrinterSection << b[1];
    // An open box of the same window takes it, as before.
    QTest::newRow("printer set-up, open Txt_RTop") << "FormPRT"
                                                   << "Txt_RTop" << false << Prt << PrinterSection << "Top";
    QTest::newRow("print destination, Txt_PRT") << "FPP_"
                                                << "Txt_PRT" << true << ""
                                                << ""
                                                << "";
    QTest::newRow("files printed to disk, Txt_Ext") << "F_DbP"
                                                    << "Txt_Ext" << true << Plcr << "Stampe su Disco"
                                                    << "Estensione";
}

// The box's whole text selected, as Tab leaves it, then a dead key and a letter composed.
void TstReadOnlyBoxes::composedCharacter()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(bool, locked);
    QFETCH(QString, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    Rig rig;
    VbForm& f = openWindow(window);
    auto* edit = f.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    QCOMPARE(edit->isReadOnly(), locked);
    const QString before = edit->text();
    QVERIFY(!before.isEmpty());
    edit->selectAll();
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("é"));
    QApplication::sendEvent(edit, &composed);
    const QString shown = locked ? before : QString::fromUtf8("é");
    QCOMPARE(edit->text(), shown);
    closeWindow(window, f);
    if (!file.isEmpty()) QCOMPARE(IniFile::read(file, section, key, QStringLiteral("<none>")), shown);
}

QTEST_MAIN(TstReadOnlyBoxes)
#include "tst_readonly_boxes.moc"
