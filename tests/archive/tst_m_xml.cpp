/*
 * Tests the invoice header scanner (XML_ReadHeader), the bracket trimmer (XML_GetTag) and the
 * several-bodies check (XML_HoldsSeveral) against invoices built in memory and against the shared
 * sample files. Small builders nest tag strings into whole invoices, and write() stores each case
 * in one temporary folder with a fixed modification time, so the date field is the same on every
 * run. fields() turns a record into name=value strings in a fixed order, so one QCOMPARE checks
 * every header field together. initTestCase must run first, because write() and several tests
 * build paths from folder_. Every file in the shared sample folder needs a row in fixtures_data.
 */
#include "archive/M_XML.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

namespace
{

// Set on every written file, so tests can expect DataFile to be exactly "31/03/2019 10:22:33", day
// first, whatever the clock says.
const QDateTime kStamp(QDate(2019, 3, 31), QTime(10, 22, 33));

// The record's non-empty header fields as name=value, in a fixed order.
QStringList fields(const XML_Stru& r)
{
    // The order here is the order of every expected list, since QStringList comparison is
    // order-sensitive: for example, Emitt comes before EmittPI and every issuer field before
    // Destin.
    const QList<QPair<const char*, QString>> all = {
        {"Emitt", r.Emitt()},           {"EmittPI", r.EmittPI()},       {"EmittCF", r.EmittCF()},
        {"EmittNome", r.EmittNome()},   {"EmittCogn", r.EmittCogn()},   {"Destin", r.Destin()},
        {"DestinPI", r.DestinPI()},     {"DestinCF", r.DestinCF()},     {"DestinNome", r.DestinNome()},
        {"DestinCogn", r.DestinCogn()}, {"TipoDoc", r.TipoDoc()},       {"NumDoc", r.NumDoc()},
        {"datdoc", r.datdoc()},         {"AttachName", r.AttachName()},
    };
    QStringList out;
    // Empty values are skipped, so an expected list names only what the scanner filled: an issuer
    // known only by a firm name gives just "Emitt=...".
    for (const auto& [name, value] : all)
        if (!value.isEmpty()) out << QString::fromLatin1(name) + QLatin1Char('=') + value;
    return out;
}

// Wraps inner in an opening and closing tag of that name: party("X", "y") gives "<X>y</X>". It
// builds both issuer and recipient blocks.
QByteArray party(const char* tag, const QByteArray& inner)
{
    return QByteArray("<") + tag + ">" + inner + "</" + tag + ">";
}

// The scanner reports this block as country and code joined by "-": "IT" and "01234567890" become
// EmittPI=IT-01234567890 in kPlain.
QByteArray vat(const char* country, const char* code)
{
    return "<IdFiscaleIVA><IdPaese>" + QByteArray(country) + "</IdPaese><IdCodice>" + code +
           "</IdCodice></IdFiscaleIVA>";
}

QByteArray firm(const QByteArray& name)
{
    return "<Anagrafica><Denominazione>" + name + "</Denominazione></Anagrafica>";
}

QByteArray person(const QByteArray& given, const QByteArray& surname)
{
    return "<Anagrafica><Nome>" + given + "</Nome><Cognome>" + surname + "</Cognome></Anagrafica>";
}

QByteArray anag(const QByteArray& inner)
{
    return "<DatiAnagrafici>" + inner + "</DatiAnagrafici>";
}

// invoice() puts whatever it gets inside the header element, so these document fields end up there
// too. The rows still expect TipoDoc, NumDoc and datdoc to be found.
QByteArray doc(const QByteArray& inner)
{
    return "<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento>" + inner +
           "</DatiGeneraliDocumento></DatiGenerali></FatturaElettronicaBody>";
}

// Only the root element carries the "p:" prefix; the tags inside are unprefixed, which is the form
// the scanner matches.
QByteArray invoice(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\">"
           "<FatturaElettronicaHeader>" +
           body + "</FatturaElettronicaHeader></p:FatturaElettronica>\n";
}

// Firm issuer with a VAT id. The recipient below has only a fiscal code, so kPlain has DestinCF
// and no DestinPI.
const QByteArray kIssuer = party("CedentePrestatore", anag(vat("IT", "01234567890") + firm("ALFA SRL")));
const QByteArray kRecipient =
    party("CessionarioCommittente", anag("<CodiceFiscale>09876543210</CodiceFiscale>" + firm("BETA SPA")));
const QByteArray kDoc = doc("<TipoDocumento>TD01</TipoDocumento><Divisa>EUR</Divisa><Data>2019-03-31</Data>"
                            "<Numero>12</Numero>");
// The record expected from kIssuer + kRecipient + kDoc. Several rows reuse it to show that changes
// in layout or date format give the same result.
const QStringList kPlain = {"Emitt=ALFA SRL",       "EmittPI=IT-01234567890", "Destin=BETA SPA",
                            "DestinCF=09876543210", "TipoDoc=TD01",           "NumDoc=12",
                            "datdoc=2019-03-31"};

} // namespace

// Holds a single temporary folder for the whole run, so rows that write the same name overwrite
// one another's file.
class TstMXml : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void headerFields_data();
    void headerFields();
    void decoding_data();
    void decoding();
    void onlyTheHeadIsRead();
    void earlyEndsLeaveTheRecord_data();
    void earlyEndsLeaveTheRecord();
    void pathAsGiven();
    void resultIsTheFullLine();
    void readErrorGoesToCaller();
    void fixtures_data();
    void fixtures();
    void everyFixtureIsCovered();
    void getTag_data();
    void getTag();
    void holdsSeveral_data();
    void holdsSeveral();

  private:
    // Returns the full path, or an empty string when the file cannot be opened for writing.
    QString write(const QString& name, const QByteArray& bytes);
    // Lives as long as the test object, so every file written stays until the run ends.
    QTemporaryDir dir_;
    QString folder_;
};

void TstMXml::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Ends in '/', so callers can append bare names straight onto it.
    folder_ = dir_.path() + QLatin1Char('/');
}

QString TstMXml::write(const QString& name, const QByteArray& bytes)
{
    const QString path = folder_ + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(bytes);
    f.flush(); // the date is set after the last write, or the write would move it
    // Must follow the flush above; the file's date then reads back as kStamp in DataFile.
    f.setFileTime(kStamp, QFileDevice::FileModificationTime);
    f.close();
    return path;
}

// Each row pairs the bytes of one file with its expected fields, in the order fields() gives them.
void TstMXml::headerFields_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain invoice") << invoice(kIssuer + kRecipient + kDoc) << kPlain;
    QTest::newRow("issuer with fiscal code only")
        << invoice(party("CedentePrestatore",
                         anag("<CodiceFiscale>RSSMRA80A01H501U</CodiceFiscale>" + firm("ALFA SRL"))))
        << QStringList{"Emitt=ALFA SRL", "EmittCF=RSSMRA80A01H501U"};
    // For a person, Emitt is the given name and surname joined by a blank, and both also go into
    // their own fields. Firm issuers leave those fields empty.
    QTest::newRow("issuer is a person, no firm name in the file")
        << invoice(party("CedentePrestatore", anag(vat("IT", "01234567890") + person("MARIO", "ROSSI"))))
        << QStringList{"Emitt=MARIO ROSSI", "EmittPI=IT-01234567890", "EmittNome=MARIO", "EmittCogn=ROSSI"};
    QTest::newRow("person issuer, firm recipient")
        << invoice(party("CedentePrestatore", anag(vat("IT", "01234567890") + person("MARIO", "ROSSI"))) +
                   kRecipient)
        << QStringList{"Emitt=MARIO ROSSI", "EmittPI=IT-01234567890", "EmittNome=MARIO",
                       "EmittCogn=ROSSI",   "Destin=BETA SPA",        "DestinCF=09876543210"};
    QTest::newRow("firm issuer, person recipient")
        << invoice(kIssuer +
                   party("CessionarioCommittente",
                         anag("<CodiceFiscale>BNCLCU70A01F205X</CodiceFiscale>" + person("LUCA", "BIANCHI"))))
        << QStringList{"Emitt=ALFA SRL",      "EmittPI=IT-01234567890",
                       "Destin=LUCA BIANCHI", "DestinCF=BNCLCU70A01F205X",
                       "DestinNome=LUCA",     "DestinCogn=BIANCHI"};
    QTest::newRow("given name without surname")
        << invoice(party("CedentePrestatore", anag("<Anagrafica><Nome>MARIO</Nome></Anagrafica>")))
        << QStringList{"Emitt=MARIO", "EmittNome=MARIO"};
    // Only &amp; becomes "&"; &apos; stays as written.
    QTest::newRow("ampersand entity decoded, others kept")
        << invoice(party("CedentePrestatore", anag(firm("ROSSI &amp; FIGLI &apos;SNC&apos;"))))
        << QStringList{"Emitt=ROSSI & FIGLI &apos;SNC&apos;"};
    // The part from the bracket on is cut and the blanks around the name are trimmed: "  ALFA SRL
    // (SEDE DI ROMA)  " becomes "ALFA SRL".
    QTest::newRow("branch in brackets dropped")
        << invoice(party("CedentePrestatore", anag(firm("  ALFA SRL (SEDE DI ROMA)  "))))
        << QStringList{"Emitt=ALFA SRL"};
    QTest::newRow("open bracket without close cuts the rest")
        << invoice(party("CedentePrestatore", anag(firm("ALFA SRL (SEDE")))) << QStringList{"Emitt=ALFA SRL"};
    // With no country the code comes alone; with no code (next row) the country and "-" still
    // come, giving "IT-".
    QTest::newRow("VAT id without country")
        << invoice(party("CedentePrestatore",
                         anag("<IdFiscaleIVA><IdCodice>01234567890</IdCodice></IdFiscaleIVA>" + firm("A"))))
        << QStringList{"Emitt=A", "EmittPI=01234567890"};
    QTest::newRow("VAT id without code")
        << invoice(party("CedentePrestatore",
                         anag("<IdFiscaleIVA><IdPaese>IT</IdPaese></IdFiscaleIVA>" + firm("A"))))
        << QStringList{"Emitt=A", "EmittPI=IT-"};
    // The issuer's closing tag is missing, so the VAT id and fiscal code are not reported and only
    // the name is.
    QTest::newRow("block without closing tag keeps only the name")
        << invoice("<CedentePrestatore>" +
                   anag(vat("IT", "01234567890") + "<CodiceFiscale>01234567890</CodiceFiscale>" +
                        firm("ALFA SRL")))
        << QStringList{"Emitt=ALFA SRL"};
    // Expecting kPlain shows that the VAT id under RappresentanteFiscale does not become DestinPI.
    QTest::newRow("fiscal representative's VAT id is not the recipient's")
        << invoice(kIssuer +
                   party("CessionarioCommittente",
                         anag("<CodiceFiscale>09876543210</CodiceFiscale>" + firm("BETA SPA")) +
                             "<Sede><Nazione>IT</Nazione></Sede>" +
                             party("RappresentanteFiscale",
                                   vat("IT", "01234567891") + "<Denominazione>RAPPR</Denominazione>")) +
                   kDoc)
        << kPlain;
    // Without DatiAnagrafici each party is searched only up to its own closing tag, so the third
    // party's CodiceFiscale "X" is given to nobody.
    QTest::newRow("party without DatiAnagrafici reads up to its own end")
        << invoice(party("CedentePrestatore",
                         vat("IT", "01234567890") + "<Denominazione>ALFA SRL</Denominazione>") +
                   party("CessionarioCommittente",
                         "<IdentificativiFiscali>" + vat("IT", "09876543210") +
                             "</IdentificativiFiscali><Denominazione>B</Denominazione>") +
                   party("TerzoIntermediario", anag("<CodiceFiscale>X</CodiceFiscale>")))
        << QStringList{"Emitt=ALFA SRL", "EmittPI=IT-01234567890", "Destin=B", "DestinPI=IT-09876543210"};
    // With the recipient written first, no Destin field is found while the issuer and the document
    // are; the recipient is only found after the issuer.
    QTest::newRow("recipient before issuer is not found")
        << invoice(kRecipient + kIssuer + kDoc)
        << QStringList{"Emitt=ALFA SRL", "EmittPI=IT-01234567890", "TipoDoc=TD01", "NumDoc=12",
                       "datdoc=2019-03-31"};
    // Lower-case names and a prefixed recipient tag match nothing, so the record stays empty.
    QTest::newRow("tags are case-sensitive and literal")
        << invoice("<cedenteprestatore>" + anag(firm("A")) + "</cedenteprestatore>" +
                   "<p:CessionarioCommittente>" + anag(firm("B")) + "</p:CessionarioCommittente>")
        << QStringList{};
    // This row and the three after it expect kPlain: a zone suffix ("+01:00" or "Z") and blanks,
    // tabs or line breaks around the date are all dropped, leaving yyyy-mm-dd.
    QTest::newRow("date with time zone")
        << invoice(kIssuer + kRecipient +
                   doc("<TipoDocumento>TD01</TipoDocumento><Data>2019-03-31+01:00</Data>"
                       "<Numero>12</Numero>"))
        << kPlain;
    QTest::newRow("blanks around the date")
        << invoice(kIssuer + kRecipient +
                   doc("<TipoDocumento>TD01</TipoDocumento><Data>  2019-03-31 </Data><Numero>12</Numero>"))
        << kPlain;
    QTest::newRow("tab and line breaks around a zoned date")
        << invoice(kIssuer + kRecipient +
                   doc("<TipoDocumento>TD01</TipoDocumento><Data>\r\n\t2019-03-31+01:00\n </Data>"
                       "<Numero>12</Numero>"))
        << kPlain;
    QTest::newRow("date in UTC")
        << invoice(kIssuer + kRecipient +
                   doc("<TipoDocumento>TD01</TipoDocumento><Data>2019-03-31Z</Data><Numero>12</Numero>"))
        << kPlain;
    QTest::newRow("no document type")
        << invoice(doc("<Divisa>EUR</Divisa><Data>2019-03-31</Data><Numero>A/7</Numero>"))
        << QStringList{"NumDoc=A/7", "datdoc=2019-03-31"};
    // Only names are trimmed: the blanks around the number stay in NumDoc.
    QTest::newRow("values other than names are not trimmed")
        << invoice(doc("<TipoDocumento>TD04</TipoDocumento><Data>2019-03-31</Data><Numero> 12 </Numero>"))
        << QStringList{"TipoDoc=TD04", "NumDoc= 12 ", "datdoc=2019-03-31"};
    // Only the first NomeAttachment is taken.
    QTest::newRow("first attachment")
        << invoice(kDoc + "<Allegati><NomeAttachment>a.pdf</NomeAttachment></Allegati>"
                          "<Allegati><NomeAttachment>b.pdf</NomeAttachment></Allegati>")
        << QStringList{"TipoDoc=TD01", "NumDoc=12", "datdoc=2019-03-31", "AttachName=a.pdf"};
    // A delivery receipt has none of the searched tags, so no field is set.
    QTest::newRow("receipt, not an invoice")
        << QByteArray("<?xml version=\"1.0\"?><types:RicevutaConsegna><NomeFile>x.xml</NomeFile>"
                      "</types:RicevutaConsegna>")
        << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // Cut after 120 bytes, inside a tag, before any complete value.
    QTest::newRow("truncated inside a tag") << invoice(kIssuer).left(120) << QStringList{};
    // A value with no closing tag runs to the end of the file, giving "ALFA S".
    QTest::newRow("truncated inside the name")
        << QByteArray("<CedentePrestatore><DatiAnagrafici><Anagrafica><Denominazione>ALFA S")
        << QStringList{"Emitt=ALFA S"};
    // The explicit length of 9 keeps the embedded zero bytes that a C string would stop at.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe<\x00"
                                                  "C\x80\x81\x00",
                                                  9)
                                    << QStringList{};
}

// Besides the fields, checks what comes from the file itself: the full path, the bare name, the
// byte size as a double, and the fixed date.
void TstMXml::headerFields()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    const QString path = write(QStringLiteral("case.xml"), xml);
    XML_Stru r;
    XML_ReadHeader(path, r);
    QCOMPARE(fields(r), expected);
    QCOMPARE(r.NomeFile(), path);
    QCOMPARE(r.NomeFileSolo(), QStringLiteral("case.xml"));
    QCOMPARE(r.LenFile(), double(xml.size()));
    QCOMPARE(r.DataFile(), QStringLiteral("31/03/2019 10:22:33"));
}

// Each row expects the issuer name decoded to the same text, or an empty one.
void TstMXml::decoding_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("emitt");
    const QByteArray utf8 = "SOCIET\xc3\x80 \xc3\xa0 \xe2\x82\xac";
    QTest::newRow("UTF-8") << invoice(party("CedentePrestatore", anag(firm(utf8))))
                           << QStringLiteral("SOCIETÀ à €");
    QTest::newRow("UTF-8 with BOM") << "\xef\xbb\xbf" + invoice(party("CedentePrestatore", anag(firm(utf8))))
                                    << QStringLiteral("SOCIETÀ à €");
    // The same name in single-byte Windows-1252 is expected to decode to the same text as the
    // UTF-8 rows.
    QTest::newRow("Windows-1252") << invoice(party("CedentePrestatore", anag(firm("SOCIET\xc0 \xe0 \x80"))))
                                  << QStringLiteral("SOCIETÀ à €");
    // UTF-16 bytes, even with their byte-order mark, are not decoded, so no issuer name is found.
    QTest::newRow("UTF-16 gives no tag")
        << QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char*>(
                              QStringLiteral("<CedentePrestatore><Denominazione>A</Denominazione>").utf16()),
                          2 * 50)
        << QString();
}

void TstMXml::decoding()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, emitt);
    XML_Stru r;
    XML_ReadHeader(write(QStringLiteral("enc.xml"), xml), r);
    QCOMPARE(r.Emitt(), emitt);
}

void TstMXml::onlyTheHeadIsRead()
{
    // A UTF-8 name, then filler, then an "à" whose two bytes straddle the end of the head,
    // then an attachment that lies past it.
    const QByteArray head = invoice(party("CedentePrestatore", anag(firm("SOCIET\xc3\x80 ALFA")))) + kDoc;
    QByteArray body = head + "<Descrizione>";
    // Pads the description so that the two bytes of "à" sit at XML_HeadBytes - 1 and
    // XML_HeadBytes, one on each side of the head's end; the next QCOMPARE checks this.
    body += QByteArray(XML_HeadBytes - 1 - body.size(), 'x');
    body += "\xc3\xa0</Descrizione>";
    QCOMPARE(body.mid(XML_HeadBytes - 1, 2), QByteArray("\xc3\xa0"));
    XML_Stru r;
    // The attachment follows the head, so AttachName stays empty, while the name and number inside
    // the head are still read.
    XML_ReadHeader(write(QStringLiteral("big.xml"), body + "<NomeAttachment>late.pdf</NomeAttachment>"), r);
    QCOMPARE(r.Emitt(), QStringLiteral("SOCIETÀ ALFA"));
    QCOMPARE(r.NumDoc(), QStringLiteral("12"));
    QCOMPARE(r.AttachName(), QString());

    // The same attachment just inside the head is found.
    QByteArray near = head + "<NomeAttachment>in.pdf</NomeAttachment>";
    // Blanks three heads long follow the attachment. LenFile must still be the size of the whole
    // file, not of the part that was scanned.
    near += QByteArray(XML_HeadBytes * 3, ' ');
    XML_ReadHeader(write(QStringLiteral("near.xml"), near), r);
    QCOMPARE(r.AttachName(), QStringLiteral("in.pdf"));
    QCOMPARE(r.LenFile(), double(near.size()));
}

void TstMXml::earlyEndsLeaveTheRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty path") << QString() << false << QString();
    QTest::newRow("blank path") << QStringLiteral("   ") << false << QString();
    QTest::newRow("missing file") << QStringLiteral("missing.xml") << false << QString();
    QTest::newRow("folder named like a file") << QStringLiteral("folder.xml") << false << QString();
    QTest::newRow("signed file") << QStringLiteral("x.xml.p7m") << true
                                 << QStringLiteral(" %1|31/03/2019 10:22:33||");
    QTest::newRow("no extension") << QStringLiteral("noext") << true
                                  << QStringLiteral(" %1|31/03/2019 10:22:33||");
}

void TstMXml::earlyEndsLeaveTheRecord()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, result);
    // Empty and blank names go through unchanged, so "   " is tried as a path of its own rather
    // than as a name inside folder_.
    QString path = name.trimmed().isEmpty() ? name : folder_ + name;
    const QByteArray content = invoice(kIssuer + kRecipient + kDoc);
    if (create) write(name, content);
    // Makes a folder, so the path exists but names no file.
    if (name == QLatin1String("folder.xml")) QVERIFY(QDir(folder_).mkpath(name));
    XML_Stru r;
    // Fills the record before the call; every early end must leave these three values as they are.
    r.setNomeFile(QStringLiteral("/previous/file.xml"));
    r.setEmitt(QStringLiteral("PREVIOUS"));
    r.setLenFile(7);
    QCOMPARE(XML_ReadHeader(path, r), create ? result.arg(content.size()) : result);
    QCOMPARE(r.NomeFile(), QStringLiteral("/previous/file.xml"));
    QCOMPARE(r.Emitt(), QStringLiteral("PREVIOUS"));
    QCOMPARE(r.LenFile(), 7.0);
}

// Blanks belong to a Linux file name: "a.xml " is read, not "a.xml".
void TstMXml::pathAsGiven()
{
    // Two files whose names differ only by a trailing blank, with contents of different sizes.
    const QString path = write(QStringLiteral("Trim.XmL"), invoice(kIssuer));
    const QString blank =
        write(QStringLiteral("Trim.XmL "), invoice(party("CedentePrestatore", anag(firm("GAMMA")))));
    XML_Stru r;
    // Its extension is "XmL ", so it is no invoice file: its own length comes back, the
    // record is left alone and the other file is not read in its place.
    const QString answer = XML_ReadHeader(blank, r);
    // The answer starts with this file's own size, formatted by XML_NumStr, then "|".
    QVERIFY(answer.startsWith(XML_NumStr(double(QFileInfo(blank).size())) + QLatin1Char('|')));
    // The sizes differ, so the size check above shows which of the two files was measured.
    QVERIFY(QFileInfo(blank).size() != QFileInfo(path).size());
    // The record was not filled from either file.
    QVERIFY(r.NomeFile().isEmpty());
    XML_ReadHeader(path, r);
    QCOMPARE(r.NomeFileSolo(), QStringLiteral("Trim.XmL"));
    QCOMPARE(r.Emitt(), QStringLiteral("ALFA SRL"));
    // A path with blanks around it names no file here: the record stays as it was.
    QCOMPARE(XML_ReadHeader(QStringLiteral("  ") + path + QStringLiteral("  "), r), QString());
    QCOMPARE(r.NomeFile(), path);
}

// The returned string is the record's pipe line: the full path, then the bare name, then a field
// that starts with a blank.
void TstMXml::resultIsTheFullLine()
{
    const QString path = write(QStringLiteral("line.xml"), invoice(kIssuer + kRecipient + kDoc));
    XML_Stru r;
    const QString line = XML_ReadHeader(path, r);
    QCOMPARE(line, r.ToPipe(0, QStringLiteral("|")));
    QVERIFY(line.startsWith(path + QStringLiteral("|line.xml| ")));
    // The key was not read by the scan: its place in the line is empty.
    QVERIFY(line.contains(QStringLiteral("|09876543210|||")));
}

void TstMXml::readErrorGoesToCaller()
{
    // TestEnv::unreadableFile gives an empty path when no unreadable file can be made, and the
    // test is then skipped.
    const QString path = TestEnv::unreadableFile(folder_ + QStringLiteral("locked.xml"), invoice(kIssuer));
    if (path.isEmpty()) QSKIP("no unreadable file can be made here");
    XML_Stru r;
    r.setEmitt(QStringLiteral("PREVIOUS"));
    // A failing read must throw XML_ReadError, not return; its Number is nonzero and its
    // Description names the path.
    try {
        XML_ReadHeader(path, r);
        QFAIL("the read error was not reported");
    } catch (const XML_ReadError& e) {
        QVERIFY(e.Number != 0);
        QVERIFY(e.Description.contains(path));
    }
    // The throw leaves the record untouched.
    QCOMPARE(r.Emitt(), QStringLiteral("PREVIOUS"));
}

// One row for each shared sample; alpha, alphaPI and doc123 hold the values several samples share.
void TstMXml::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    const QString alpha = QStringLiteral("Emitt=SOCIETA' ALPHA SRL");
    const QString alphaPI = QStringLiteral("EmittPI=IT-01234567890");
    const QStringList doc123 = {"TipoDoc=TD01", "NumDoc=123", "datdoc=2014-12-18"};

    QTest::newRow("FPA01") << QStringLiteral("IT01234567890_FPA01.xml")
                           << QStringList{
                                  "Emitt=ALPHA SRL",      alphaPI,        "Destin=AMMINISTRAZIONE BETA",
                                  "DestinCF=09876543210", "TipoDoc=TD01", "NumDoc=123",
                                  "datdoc=2017-01-18"};
    QTest::newRow("FPR01") << QStringLiteral("IT01234567890_FPR01.xml")
                           << QStringList{alpha, alphaPI, "Destin=DITTA BETA", "DestinCF=09876543210"} +
                                  doc123;
    // The recipient has a fiscal code only; its fiscal representative's VAT id is not its own.
    QTest::newRow("FPR02") << QStringLiteral("IT01234567890_FPR02.xml")
                           << QStringList{alpha, alphaPI, "Destin=BETA GAMMA", "DestinCF=09876543210"} +
                                  doc123;
    // Two bodies: the first one's document.
    QTest::newRow("FPR03") << QStringLiteral("IT01234567890_FPR03.xml")
                           << QStringList{alpha, alphaPI, "Destin=BETA GAMMA", "DestinCF=09876543210"} +
                                  doc123;
    QTest::newRow("FPR03_BOM") << QStringLiteral("IT01234567890_FPR03_BOM.xml")
                               << QStringList{alpha, alphaPI, "Destin=BETA GAMMA", "DestinCF=09876543210"} +
                                      doc123;
    QTest::newRow("FPR04") << QStringLiteral("IT01234567890_FPR04.xml")
                           << QStringList{alpha, alphaPI, "Destin=DITTA BETA", "DestinCF=09876543210"} +
                                  doc123 + QStringList{"AttachName=LogoA.jpg"};
    QTest::newRow("FSM10")
        << QStringLiteral("IT01234567890_FSM10.xml")
        << QStringList{alpha,          alphaPI,      "Destin=BETA GAMMA", "DestinPI=IT-09876543210",
                       "TipoDoc=TD07", "NumDoc=123", "datdoc=2019-01-01"};
    QTest::newRow("receipt") << QStringLiteral("IT01234567890_11111_RC_001.xml") << QStringList{};
    QTest::newRow("11004") << QStringLiteral("IT02780790107_11004.xml")
                           << QStringList{alpha, "EmittPI=IT-02780790107", "Destin=AMMINISTRAZIONE BETA",
                                          "DestinCF=80213330584"} +
                                  doc123 + QStringList{"AttachName=test.png"};
    QTest::newRow("006 upper-case extension") << QStringLiteral("IT05979361218_006.XML")
                                              << QStringList{"Emitt=SOCIETA' ALPHA BETA SRL",
                                                             "EmittPI=IT-05979361218",
                                                             "Destin=AMMINISTRAZIONE BETA",
                                                             "DestinCF=80213330584",
                                                             "TipoDoc=TD01",
                                                             "NumDoc=FT/2015/0011",
                                                             "datdoc=2015-02-17"};
    QTest::newRow("person issuer") << QStringLiteral("ITBNCMRA80A01D548T_20001.xml")
                                   << QStringList{"Emitt=Mario Bianchi", "EmittPI=IT-01484710387",
                                                  "EmittNome=Mario",     "EmittCogn=Bianchi",
                                                  "Destin=BIZZ SRL",     "DestinCF=04006460275",
                                                  "TipoDoc=TD01",        "NumDoc=001",
                                                  "datdoc=2020-10-25"};
    // The entity-expansion sample yields no field.
    QTest::newRow("billion laughs") << QStringLiteral("billion_laughs.xml") << QStringList{};
    // Not read at all: the record keeps what it had (see below).
    QTest::newRow("signed p7m") << QStringLiteral("IT02182030391_31.xml.p7m")
                                << QStringList{"Emitt=PREVIOUS"};
}

void TstMXml::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    // The sample is copied into folder_ through write(), so its date is kStamp and its path lies
    // under folder_.
    const QString source = QStringLiteral(PLICORA_FIXTURES "/fatturapa/") + file;
    QFile in(source);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(source));
    const QByteArray bytes = in.readAll();
    const QString path = write(file, bytes);

    XML_Stru r;
    // A file that is read replaces the whole record: the receipt and billion-laughs rows expect no
    // field at all, not Emitt=PREVIOUS.
    r.setEmitt(QStringLiteral("PREVIOUS"));
    const QString result = XML_ReadHeader(path, r);
    QCOMPARE(fields(r), expected);
    // The signed sample gets the early-end answer with its own byte count, and NomeFile stays
    // empty.
    if (file.endsWith(QLatin1String(".p7m"))) {
        QCOMPARE(result, QStringLiteral(" %1|31/03/2019 10:22:33||").arg(bytes.size()));
        QCOMPARE(r.NomeFile(), QString());
        return;
    }
    QCOMPARE(r.NomeFile(), path);
    QCOMPARE(r.NomeFileSolo(), file);
    QCOMPARE(r.LenFile(), double(bytes.size()));
    QCOMPARE(r.DataFile(), QStringLiteral("31/03/2019 10:22:33"));
    // The answer for a file that is read is the record's pipe line.
    QCOMPARE(result, r.ToPipe(0, QStringLiteral("|")));
}

void TstMXml::everyFixtureIsCovered()
{
    // A sample added to the shared folder must get its golden row above.
    const QStringList covered = {
        "IT01234567890_FPA01.xml",  "IT01234567890_FPR01.xml",        "IT01234567890_FPR02.xml",
        "IT01234567890_FPR03.xml",  "IT01234567890_FPR03_BOM.xml",    "IT01234567890_FPR04.xml",
        "IT01234567890_FSM10.xml",  "IT01234567890_11111_RC_001.xml", "IT02780790107_11004.xml",
        "IT05979361218_006.XML",    "ITBNCMRA80A01D548T_20001.xml",   "billion_laughs.xml",
        "IT02182030391_31.xml.p7m",
    };
    // Lists every file in the sample folder; each one except SOURCES.md must be in the list above.
    const QStringList present = QDir(QStringLiteral(PLICORA_FIXTURES "/fatturapa")).entryList(QDir::Files);
    for (const QString& f : present)
        if (f != QLatin1String("SOURCES.md")) QVERIFY2(covered.contains(f), qPrintable(f));
}

// The openers are the characters at which a part of the name is cut.
void TstMXml::getTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("openers");
    QTest::addColumn<QString>("out");
    const auto row = [](const char* name, const QString& text, const QString& openers, const QString& out) {
        QTest::newRow(name) << text << openers << out;
    };
    row("branch dropped", QStringLiteral("ALFA SRL (SEDE DI ROMA)"), QStringLiteral("("),
        QStringLiteral("ALFA SRL"));
    row("text after the bracket kept", QStringLiteral("ALFA (X) SRL"), QStringLiteral("("),
        QStringLiteral("ALFA  SRL"));
    // The cut runs from the first "(" to the last ")", so "A (B) C (D) E" becomes "A  E" with both
    // blanks kept.
    row("two brackets: first opener to last closer", QStringLiteral("A (B) C (D) E"), QStringLiteral("("),
        QStringLiteral("A  E"));
    row("no closer cuts the rest", QStringLiteral("ALFA SRL (SEDE"), QStringLiteral("("),
        QStringLiteral("ALFA SRL"));
    // A ")" before the "(" closes nothing: everything from "(" on is cut, giving "A) B".
    row("closer before opener closes nothing", QStringLiteral("A) B (C"), QStringLiteral("("),
        QStringLiteral("A) B"));
    row("no bracket: trimmed only", QStringLiteral("  ALFA SRL  "), QStringLiteral("("),
        QStringLiteral("ALFA SRL"));
    row("tabs and line breaks trimmed too", QStringLiteral("\r\n\tALFA SRL (X)\n\t"), QStringLiteral("("),
        QStringLiteral("ALFA SRL"));
    // With no openers the text is not even trimmed.
    row("no openers: unchanged", QStringLiteral("  ALFA (X)  "), QStringLiteral(""),
        QStringLiteral("  ALFA (X)  "));
    row("square and curly", QStringLiteral("A [B] C {D}"), QStringLiteral("[{"), QStringLiteral("A [B] C"));
    // With both "(" and "[" in the text only the "[" part goes, so "(B)" stays.
    row("last opener found decides", QStringLiteral("A (B) [C] D"), QStringLiteral("(["),
        QStringLiteral("A (B)  D"));
    // "<" and "x" as openers cut nothing here; the text comes back unchanged.
    row("other characters skipped", QStringLiteral("A <B> C"), QStringLiteral("<x"),
        QStringLiteral("A <B> C"));
}

void TstMXml::getTag()
{
    QFETCH(QString, text);
    QFETCH(QString, openers);
    QFETCH(QString, out);
    QCOMPARE(XML_GetTag(text, openers), out);
}

QTEST_GUILESS_MAIN(TstMXml)
#include "tst_m_xml.moc"

void TstMXml::holdsSeveral_data()
{
    // A sample ("@" and its name) or the bytes of a file; "locked": one that cannot be read.
    QTest::addColumn<QString>("file");
    // A name starting with "@" is a shared sample; "-" names a file that does not exist.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("several");
    // Samples with a single body answer false.
    for (const char* name :
         {"IT01234567890_FPA01.xml", "IT01234567890_FPR03_BOM.xml", "IT01234567890_FSM10.xml",
          "IT02780790107_11004.xml", "IT01234567890_11111_RC_001.xml"})
        QTest::newRow(name) << QStringLiteral("@") + QLatin1String(name) << QByteArray() << false;
    // FPR03 holds two bodies and answers true.
    QTest::newRow("FPR03: two bodies") << QStringLiteral("@IT01234567890_FPR03.xml") << QByteArray() << true;
    const QByteArray body = "<FatturaElettronicaBody><DatiGenerali/></FatturaElettronicaBody>";
    // A prefixed body tag counts, and so does one whose attributes follow on a new line.
    QTest::newRow("two prefixed bodies, one with attributes")
        << QStringLiteral("b.xml")
        << QByteArray("<p:F><p:FatturaElettronicaBody>x</p:FatturaElettronicaBody>"
                      "<p:FatturaElettronicaBody\n a=\"1\">y</p:FatturaElettronicaBody></p:F>")
        << true;
    // The second body lies past XML_HeadBytes and is still found, unlike fields scanned by
    // XML_ReadHeader.
    QTest::newRow("a body past the scanner's head")
        << QStringLiteral("b.xml") << body + QByteArray(XML_HeadBytes, ' ') + body << true;
    // A longer tag name containing the name, or the name as plain text, does not count as a body.
    QTest::newRow("other tags with the name in them")
        << QStringLiteral("b.xml") << body + "<FatturaElettronicaBodyX/><Nota>FatturaElettronicaBody</Nota>"
        << false;
    // A missing file and an unreadable one both answer true.
    QTest::newRow("no such file") << QStringLiteral("-") << QByteArray() << true;
    QTest::newRow("unreadable") << QStringLiteral("locked") << body << true;
}

void TstMXml::holdsSeveral()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, several);
    QString path;
    // The path comes from the marker: samples are read where they are, "-" points to a file that
    // is never made, "locked" makes an unreadable one, and any other name is written with the
    // row's bytes.
    if (file.startsWith(QLatin1Char('@'))) {
        path = QStringLiteral(PLICORA_FIXTURES "/fatturapa/") + file.mid(1);
    } else if (file == QLatin1String("-")) {
        path = folder_ + QStringLiteral("assente.xml");
    } else if (file == QLatin1String("locked")) {
        path = TestEnv::unreadableFile(folder_ + QStringLiteral("bloccato.xml"), bytes);
        if (path.isEmpty()) QSKIP("no unreadable file can be made here");
    } else {
        path = write(file, bytes);
    }
    QCOMPARE(XML_HoldsSeveral(path), several);
}
