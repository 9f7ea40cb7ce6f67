// The installation's settings file: secrets with any character read back exactly, files QSettings wrote
// read as before, and every write of the library changes only its own line, comments and other keys kept
// byte for byte. Time-outs from the settings: a mistyped one falls back to its default.
#include "FakeOffice.h"
#include "ScopedSettings.h"

#include "platform/core/Settings.h"
#include "platform/report/PrinterSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace kavro {
namespace {
namespace arquivoajustes {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the comparisons.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are on hand for whatever reads the
// path next. A failed ASSERT leaves only this helper; the calling test goes on.
void grava(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An administrator's file: comments, blanks, secrets holding the characters of the INI syntax.
const QByteArray kArquivoAdministrador =
    "; Kavro: configuração da instalação\n"
    "# não compartilhe: este arquivo guarda senhas\n"
    "\n"
    "[database]\n"
    "url=postgresql://kavro@db.example/kavro\n"
    "password=Pa,ss;w0rd\n"
    "; o papel da sessão\n"
    "role = KAVRO_USER\n"
    "\n"
    "[plugboleto]\n"
    "token_sh=tok;en#1\n"
    "tempo_limite_s=30\n"
    "\n"
    "[sat]\n"
    "senha=a\"b=c d#e;f,g\n"
    "usuario=\"  espaços nas pontas  \"\n"
    "cnpj = 12.345.678/0001-90 \n"
    "grupo=\"\\\"entre aspas\\\"\"\n"
    "\n"
    "[embaralhador]\n"
    "chave=x\\\\y\n";

TEST(SettingsFile, SecretsWithTheCharactersOfTheSyntaxReadExactly)
{
    test::ScopedSettings ajustes;
    grava(settingsFilePath(), kArquivoAdministrador);
    // The value begins after the first "=" and runs to the end of the line, so later "=", "#", ";"
    // and "," belong to it. Blanks at the ends are dropped unless quotes enclose the whole value,
    // as in sat/usuario. A quote in the middle, as in sat/senha, is plain text. A doubled
    // backslash in the file reads as one.
    const struct {
        const char* chave;
        QString esperado;
    } casos[] = {
        {"database/url", "postgresql://kavro@db.example/kavro"},
        {"database/password", "Pa,ss;w0rd"},
        {"database/role", "KAVRO_USER"},
        {"plugboleto/token_sh", "tok;en#1"},
        {"plugboleto/tempo_limite_s", "30"},
        {"sat/senha", "a\"b=c d#e;f,g"},
        {"sat/usuario", "  espaços nas pontas  "},
        {"sat/cnpj", "12.345.678/0001-90"},
        {"sat/grupo", "\"entre aspas\""},
        {"embaralhador/chave", "x\\y"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(setting(QString::fromLatin1(c.chave)).toString(), c.esperado) << c.chave;
    // An absent key gives an invalid QVariant, which keeps it apart from a key whose value is
    // empty.
    EXPECT_FALSE(setting("database/nada").isValid());
    EXPECT_EQ(setting("database/nada", 7).toInt(), 7);
}

TEST(SettingsFile, WhatTheLibraryWritesReadsBackWhateverTheValue)
{
    test::ScopedSettings ajustes;
    // The values go to the same key one after another, so each write must also fully replace the
    // form the previous value had. The one with a line break must stay within a single entry, or
    // its second half would be read as another line.
    const QString valores[] = {
        "Pa,ss;w0rd", "tok;en#1", "a=b", "\"entre aspas\"", "\"", "aspas\" no meio", " espaço na frente", "atrás ",
        "barra \\ invertida", "\\\\servidor\\fila", "linha\nquebrada", "tab\tinterno", "", "ção ü €", "#começa", ";começa",
    };
    for (const QString& v : valores) {
        setSetting("sat/senha", v);
        EXPECT_EQ(setting("sat/senha").toString(), v) << qPrintable(v);
    }
    setSetting("numeros/fracao", 0.3);
    EXPECT_EQ(setting("numeros/fracao").toDouble(), 0.3);
    // Writing an invalid QVariant removes the key.
    setSetting("numeros/fracao", QVariant());
    EXPECT_FALSE(setting("numeros/fracao").isValid());
    // The mask leaves out the owner's bits, so only access for the group and others is compared.
    // No grava() call comes before this, so the file and its permissions come from setSetting.
    EXPECT_EQ(QFileInfo(settingsFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << "a new settings file is the owner's alone";
}

TEST(SettingsFile, FilesWrittenByQSettingsReadAsBefore)
{
    test::ScopedSettings ajustes;
    // "raiz" and "General/chave" stand together because QSettings keeps keys without a group under
    // [General] and writes a real group of that name in another form; the reader must not mix the
    // two. The printer keys already hold percent codes, which QSettings encodes once more.
    const struct {
        const char* chave;
        QString valor;
    } casos[] = {
        {"raiz", "sem grupo"},
        {"database/password", "Pa,ss;w0rd"},
        {"plugboleto/token_sh", "tok;en#1"},
        {"sat/senha", "a\"b\\c"},
        {"sat/usuario", "  espaços  "},
        {"printers/EPSON%20LX-300%2F1/forms/Formul%C3%A1rio", "240x280"},
        {"printers/EPSON%20LX-300%2F1/default_form", "Formulário 80 colunas"},
        {"General/chave", "grupo chamado General"},
        {"acentuação/chave com espaço", "ção"},
    };
    {
        // The block ends before the reads, and sync() with status() makes sure the file was really
        // written, so a failure below concerns the reader and not QSettings.
        QSettings s(settingsFilePath(), QSettings::IniFormat);
        for (const auto& c : casos)
            s.setValue(QString::fromUtf8(c.chave), c.valor);
        s.sync();
        ASSERT_EQ(s.status(), QSettings::NoError);
    }
    for (const auto& c : casos)
        EXPECT_EQ(setting(QString::fromUtf8(c.chave)).toString(), c.valor) << c.chave;
    // Only the file's own encoding is undone; the percent codes that belong to the key itself
    // remain.
    EXPECT_EQ(settingChildKeys("printers/EPSON%20LX-300%2F1/forms"), QStringList{"Formul%C3%A1rio"});
}

// replace() changes every occurrence, so the text sought must occur exactly once. With none, the
// expected file would equal the old one, and with two, a line that should stay would change as
// well.
QByteArray trocado(QByteArray texto, const QByteArray& de, const QByteArray& para)
{
    EXPECT_EQ(texto.count(de), 1) << de.constData();
    return texto.replace(de, para);
}

// The cases form a chain: each starts from the file the previous one left, and the removal at the
// end needs the queue key written by the second. Reordering them changes the expected bytes. The
// removal leaves the [dotmatrix] header in place, and the key without a group must go above the
// first section, or it would be read as part of it.
TEST(SettingsFile, EachWriteOfTheLibraryChangesOnlyItsOwnLine)
{
    test::ScopedSettings ajustes;
    grava(settingsFilePath(), kArquivoAdministrador);
    // each case: the write and the whole file it leaves, worked out from the file before it
    const struct {
        const char* caso;
        std::function<void()> escreve;
        std::function<QByteArray(const QByteArray&)> esperado;
    } casos[] = {
        {"a key changed", [] { setSetting("plugboleto/tempo_limite_s", 45); },
         [](const QByteArray& a) { return trocado(a, "tempo_limite_s=30\n", "tempo_limite_s=45\n"); }},
        {"a key of a new section", [] { setSetting("dotmatrix/queue", "fila,matricial;1"); },
         [](const QByteArray& a) { return a + "\n[dotmatrix]\nqueue=fila,matricial;1\n"; }},
        {"a key added to its section", [] { setSetting("database/login_timeout", 20); },
         [](const QByteArray& a) { return trocado(a, "role = KAVRO_USER\n", "role = KAVRO_USER\nlogin_timeout=20\n"); }},
        {"a key changed, its blanks kept", [] { setSetting("sat/cnpj", "98.765.432/0001-10"); },
         [](const QByteArray& a) { return trocado(a, "cnpj = 12.345.678/0001-90 \n", "cnpj = 98.765.432/0001-10\n"); }},
        {"a key without a group", [] { setSetting("raiz", "1"); },
         [](const QByteArray& a) { return trocado(a, "\n\n[database]\n", "\n\nraiz=1\n[database]\n"); }},
        {"a key removed", [] { setSetting("dotmatrix/queue", QVariant()); },
         [](const QByteArray& a) { return trocado(a, "queue=fila,matricial;1\n", ""); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The content is read before the write runs, which is why the cases hold functions and not
        // finished results.
        const QByteArray antes = conteudo(settingsFilePath());
        c.escreve();
        EXPECT_EQ(conteudo(settingsFilePath()), c.esperado(antes));
    }
    EXPECT_EQ(setting("database/password").toString(), "Pa,ss;w0rd");
    EXPECT_EQ(setting("plugboleto/token_sh").toString(), "tok;en#1");
    EXPECT_EQ(setting("plugboleto/tempo_limite_s").toInt(), 45);
    EXPECT_EQ(setting("database/login_timeout").toInt(), 20);
}

TEST(SettingsFile, ThePrinterFormsKeepTheRestOfTheFile)
{
    test::ScopedSettings ajustes;
    grava(settingsFilePath(), kArquivoAdministrador);
    test::ScopedPrinters impressoras({"EPSON LX-300/1"});
    const QByteArray antes = conteudo(settingsFilePath());
    ASSERT_TRUE(report::setCustomForm("Formulário 80 colunas", 24, 28));
    report::setFormToPrinter("Formulário 80 colunas");
    const QByteArray depois = conteudo(settingsFilePath());
    // An ASSERT, because the comparison below cuts the file at the old length and means something
    // only if the old bytes still stand unchanged at the front.
    ASSERT_TRUE(depois.startsWith(antes)) << depois.constData();
    // Names are encoded twice in the keys: the slash of the printer name becomes %2F as part of
    // the key, and its percent sign becomes %25 in the file, giving %252F. The value is not
    // encoded. The sizes 24 and 28 are stored times ten, as 240x280.
    EXPECT_EQ(depois.mid(antes.size()), "\n[printers]\n"
                                        "EPSON%2520LX-300%252F1\\forms\\Formul%25C3%25A1rio%252080%2520colunas=240x280\n"
                                        "EPSON%2520LX-300%252F1\\default_form=Formulário 80 colunas\n");
    EXPECT_EQ(report::defaultForm("EPSON LX-300/1"), "Formulário 80 colunas");
    ASSERT_EQ(report::paperForms("EPSON LX-300/1").size(), 1u);
    EXPECT_EQ(setting("database/password").toString(), "Pa,ss;w0rd");
}

TEST(SettingsFile, AMistypedTimeOutFallsBackToItsDefault)
{
    test::ScopedSettings ajustes;
    // The number is multiplied by unidadeMs, so "0.3" with 1000 gives 300 ms. Zero, negative,
    // non-finite and unreadable values give the default. So does one above the maximum, which is
    // not cut down to it: "3600" seconds is exactly the limit and accepted, while "3600001" ms is
    // one too many.
    const struct {
        const char* valor;
        int unidadeMs;
        int esperadoMs;
    } casos[] = {
        {nullptr, 1000, 30000},   // unset
        {"abc", 1000, 30000},
        {"0", 1000, 30000},
        {"-1", 1000, 30000},
        {"1e10", 1000, 30000},
        {"", 1000, 30000},
        {"nan", 1, 30000},
        {"inf", 1, 30000},
        {"3600001", 1, 30000},
        {"45", 1000, 45000},
        {"0.3", 1000, 300},
        {" 250 ", 1, 250},
        {"3600", 1000, kMaxTimeoutMs},
    };
    for (const auto& c : casos) {
        // The null row removes the key, whereas the row with "" stores an empty value; both must
        // end in the default.
        setSetting("teste/tempo", c.valor ? QVariant(QString::fromLatin1(c.valor)) : QVariant());
        EXPECT_EQ(timeoutSetting("teste/tempo", 30000, c.unidadeMs), c.esperadoMs) << (c.valor ? c.valor : "(unset)");
    }
}

} // namespace arquivoajustes
} // namespace
} // namespace kavro
