/*
 * Turns a company's state and the names of emission modes into the lists, codes and component
 * modes the managers use, and reads the service's status text back into fields. The state
 * functions share one substring test over constant lists, so a list and its contingency server
 * follow from the same data. The name functions are plain look-ups that keep no state. The status
 * readers cut the text mark by mark, each step working on what the previous one left, so the order
 * of the marks matters.
 */
#include "edoc/motor/ModoEmissaoEdoc.h"

#include <vector>

namespace kavro::edoc {
namespace {

// A substring test of the two-letter state in the listed text, as the lists are written.
bool ufNaLista(const QString& uf, const char* lista)
{
    // The empty test is needed because contains() is true for an empty string, which would put a
    // company without a state in whichever list is asked first. The comparison is case-sensitive:
    // " SP " is found after trimming, "sp" is not.
    const QString u = uf.trimmed();
    return !u.isEmpty() && QString::fromLatin1(lista).contains(u);
}

// No state stands in both NF-e lists, so the order in which they are tested does not change the
// result.
const char* const kUfSvcAnNFe = "AC, AL, AP, CE, DF, ES, MG, PA, PB, PI, RJ, RN, RO, RR, RS, SC, SE, SP, TO";
const char* const kUfSvcRsNFe = "AM, BA, GO, MA, MS, MT, PE, PR";
const char* const kUfSvcSpCTe = "AP, PE, RR, SP, PR, MG";
const char* const kUfSvcRsCTe = "AC, AL, AM, BA, CE, DF, ES, GO, MA, PA, PB, PI, RJ, RN, RO, SC, SE, TO, MT, MS, RS";
// The union of the two CT-e lists above. A state added to or taken from one of them must change
// here too, because servidorContingenciaCTe asks this list first.
const char* const kUfServidorCTe =
    "AP, PE, RR, SP, PR, MG,AC, AL, AM, BA, CE, DF, ES, GO, MA, PA, PB, PI, RJ, RN, RO, SC, SE, TO, MT, MS, RS";

// The text after the end of `marca` (and `pular` characters more); empty when the mark is absent.
QString aposMarca(const QString& texto, const QString& marca, int pular = 0)
{
    const qsizetype p = texto.indexOf(marca);
    // mid() past the end gives an empty string, so a text shorter than the skip yields an empty
    // field and no error.
    return p < 0 ? QString() : texto.mid(p + marca.size() + pular);
}

// The counterpart of aposMarca, with the opposite answer for an absent mark: the whole text comes
// back, so a field whose closing mark is missing runs to the end.
QString antesDe(const QString& texto, const QString& marca)
{
    const qsizetype p = texto.indexOf(marca);
    return p < 0 ? texto : texto.left(p);
}

QString valorStatus(QString v)
{
    // Separators become blanks before the trim, so one left at the end of a cut field goes away
    // with it: "EPEC;" gives "EPEC".
    v.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    return v.trimmed();
}

} // namespace

ListaModosEmissao listaModosNFe(const QString& uf)
{
    // The server's entry goes between Normal and EPEC, so the index of EPEC depends on the state:
    // SP gives Normal, SVC-AN, EPEC (index 2), an unlisted state Normal, EPEC (index 1).
    ListaModosEmissao l;
    l.modos << QStringLiteral("Normal");
    if (ufNaLista(uf, kUfSvcAnNFe)) {
        l.modos << QStringLiteral("SVC-AN");
        l.rotuloContingencia = QStringLiteral("Situação SVC-AN");
    } else if (ufNaLista(uf, kUfSvcRsNFe)) {
        l.modos << QStringLiteral("SVC-RS");
        l.rotuloContingencia = QStringLiteral("Situação SVC-RS");
    }
    l.modos << QStringLiteral("EPEC");
    return l;
}

ListaModosEmissao listaModosCTe(const QString& uf)
{
    ListaModosEmissao l;
    l.modos << QStringLiteral("Normal") << QStringLiteral("FS-DA");
    // The index of the entry just added after Normal; it must move if anything is put before
    // FS-DA.
    l.indiceFSDA = 1;
    // The two tests are independent, but the CT-e lists share no state, so at most one server is
    // added and the caption is set once. MG gives Normal, FS-DA, SVC-SP, EPEC, NFF.
    if (ufNaLista(uf, kUfSvcSpCTe)) {
        l.modos << QStringLiteral("SVC-SP");
        l.rotuloContingencia = QStringLiteral("Situação SVC-SP");
    }
    if (ufNaLista(uf, kUfSvcRsCTe)) {
        l.modos << QStringLiteral("SVC-RS");
        l.rotuloContingencia = QStringLiteral("Situação SVC-RS");
    }
    l.modos << QStringLiteral("EPEC") << QStringLiteral("NFF");
    return l;
}

ListaModosEmissao listaModosNFCe()
{
    ListaModosEmissao l;
    l.modos << QStringLiteral("Normal");
    return l;
}

TModoOperacao servidorContingenciaNFe(const QString& uf)
{
    if (ufNaLista(uf, kUfSvcAnNFe))
        return moSVCAN;
    if (ufNaLista(uf, kUfSvcRsNFe))
        return moSVCRS;
    return moNormal;
}

std::optional<TModoOperacao> servidorContingenciaCTe(const QString& uf)
{
    if (!ufNaLista(uf, kUfServidorCTe))
        return std::nullopt;
    if (ufNaLista(uf, kUfSvcSpCTe))
        return moSVCSP;
    // A state that passed the union and is not in the SP list can only be in the RS list, so no
    // third test is made.
    return moSVCRS;
}

TFormaEmissao formaEmissaoNFe(const QString& texto)
{
    // The text is compared exactly, case included: "epec" falls through to Normal here, while
    // modoOperacaoNFe accepts it.
    if (texto == QLatin1String("FS-DA"))
        return {5, texto, {}};
    if (texto == QLatin1String("SVC-AN"))
        return {6, texto, {}};
    if (texto == QLatin1String("SVC-RS"))
        return {7, texto, {}};
    if (texto == QLatin1String("EPEC"))
        return {4, texto, {}};
    return {1, QStringLiteral("Normal"), {}};
}

std::optional<TFormaEmissao> formaEmissaoCTe(const QString& texto)
{
    // These codes are not interchangeable with those of formaEmissaoNFe: EPEC is 2 here and 4
    // there.
    static const std::pair<const char*, qint16> kFormas[] = {{"Normal", 1}, {"FS-DA", 5}, {"SVC-RS", 7},
                                                             {"SVC-SP", 8}, {"EPEC", 2},  {"NFF", 3}};
    for (const auto& [nome, codigo] : kFormas)
        if (texto == QLatin1String(nome))
            return TFormaEmissao{codigo, texto, {}};
    return std::nullopt;
}

std::optional<TModoOperacao> modoOperacaoNFe(const QString& modo)
{
    // Only the case is evened out; a name with blanks around it matches nothing and gives nullopt.
    const QString m = modo.toUpper();
    if (m == QLatin1String("NORMAL"))
        return moNormal;
    if (m == QLatin1String("EPEC"))
        return moEPEC;
    if (m == QLatin1String("SVC-AN"))
        return moSVCAN;
    if (m == QLatin1String("SVC-RS"))
        return moSVCRS;
    return std::nullopt;
}

std::optional<TModoOperacao> modoOperacaoCTe(const QString& modo)
{
    static const std::pair<const char*, TModoOperacao> kModos[] = {{"NORMAL", moNormal}, {"FS-DA", moFSDA}, {"SVC-SP", moSVCSP},
                                                                   {"SVC-RS", moSVCRS},  {"EPEC", moEPEC},   {"NFF", moNFF}};
    const QString m = modo.toUpper();
    for (const auto& [nome, valor] : kModos)
        if (m == QLatin1String(nome))
            return valor;
    return std::nullopt;
}

QString mensagemModoAlterado(bool contingencia, const QString& modo)
{
    // The mode's name is used only for a contingency; on a return to normal `modo` is ignored.
    if (contingencia)
        return QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + QStringLiteral("\r")
               + QStringLiteral("Informe o Motivo da Contingência.");
    return QStringLiteral("Modo de Emissão alterado com sucesso para Normal");
}

QStringList motivosContingencia(const QString& motivos)
{
    QStringList lista;
    // Order and repeated reasons are kept: " Falha ; ;Queda" gives "Falha" and "Queda".
    for (const QString& parte : motivos.split(QLatin1Char(';'))) {
        const QString m = parte.trimmed();
        if (!m.isEmpty())
            lista << m;
    }
    return lista;
}

StatusServicoEdoc lerStatusServico(const QString& retorno)
{
    QString texto = retorno;
    // The pair "\r\n" is replaced first so that it becomes one blank; taken singly it would become
    // two and shift the fixed skips below.
    texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto = texto.trimmed();

    StatusServicoEdoc s;
    // Each cut drops everything up to its mark, so the marks must come in the order AMBIENTE,
    // MODOATUAL, SCAN, NORMAL. A missing one leaves its own field and the later ones empty. For
    // example "AMBIENTE=1;MODOATUAL=EPEC;SCAN=abcdOn;NORMAL=abcdOff" gives "1", "EPEC", "On" and
    // "Off", the four characters after each of the last two marks being skipped.
    texto = aposMarca(texto, QStringLiteral("AMBIENTE="));
    s.ambiente = valorStatus(antesDe(texto, QStringLiteral("MODOATUAL")));
    texto = aposMarca(texto, QStringLiteral("MODOATUAL="));
    s.modo = valorStatus(antesDe(texto, QStringLiteral("SCAN=")));
    texto = aposMarca(texto, QStringLiteral("SCAN="), 4);
    s.scan = valorStatus(antesDe(texto, QStringLiteral("NORMAL=")));
    texto = aposMarca(texto, QStringLiteral("NORMAL="), 4);
    s.sefaz = valorStatus(antesDe(texto, QStringLiteral("[Estatística]")));

    // The status text's names have no hyphen, unlike the list entries. The indexes are the
    // positions in listaModosCTe for a state with a server, where either server stands at 2 and
    // EPEC at 3.
    if (s.modo == QLatin1String("Normal"))
        s.indiceModo = 0;
    else if (s.modo == QLatin1String("FSDA") || s.modo == QLatin1String("FS"))
        s.indiceModo = 1;
    else if (s.modo == QLatin1String("SVCAN") || s.modo == QLatin1String("SVCRS"))
        s.indiceModo = 2;
    else if (s.modo == QLatin1String("EPEC"))
        s.indiceModo = 3;
    return s;
}

namespace {

// The point-of-sale reading of the status text: the mode (a name of `modos`; another keeps `anterior`) is
// the text up to "SCAN=", and `salto` characters after "SCAN=" and "NORMAL=" are skipped.
TStatusNFCe leStatusTextoCupom(const QString& retorno, int anterior, const std::vector<std::pair<const char*, int>>& modos, int salto)
{
    QString texto = retorno;
    texto.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    texto = texto.trimmed();
    TStatusNFCe s;
    // Set before the search, so a mode not in `modos`, or a text without MODOATUAL, leaves the
    // earlier value.
    s.Modo = anterior;
    texto = aposMarca(texto, QStringLiteral("AMBIENTE="));
    s.Ambiente = valorStatus(antesDe(texto, QStringLiteral("MODOATUAL")));
    texto = aposMarca(texto, QStringLiteral("MODOATUAL="));
    const QString modo = valorStatus(antesDe(texto, QStringLiteral("SCAN=")));
    // Names are compared whole, so "FS" does not match "FSDA" and the loop needs no early exit.
    for (const auto& [nome, valor] : modos)
        if (modo == QLatin1String(nome))
            s.Modo = valor;
    texto = aposMarca(texto, QStringLiteral("SCAN="), salto);
    s.SitScan = valorStatus(antesDe(texto, QStringLiteral("NORMAL=")));
    texto = aposMarca(texto, QStringLiteral("NORMAL="), salto);
    s.SitSefaz = valorStatus(antesDe(texto, QStringLiteral("[Estatística]")));
    return s;
}

} // namespace

TStatusNFCe ValidarStatusNFCe(const QString& retorno, int anterior)
{
    return leStatusTextoCupom(retorno, anterior, {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}}, 3);
}

TStatusNFCe lerStatusNFeParametros(const QString& retorno, const TStatusNFCe& atual)
{
    // Only Modo is taken from `atual`; the environment and both situations come from the new text
    // alone, empty if it lacks them.
    return leStatusTextoCupom(retorno, atual.Modo,
                              {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}, {"SVCAN", 4}, {"EPEC", 4}, {"SVCRS", 5}}, 12);
}

QString textoConfirmacaoModo(const QString& retorno, const QString& delimitador)
{
    const qsizetype p = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    // Only the first delimiter cuts: with "|", "OK|Modo EPEC|x" gives "Modo EPEC|x".
    return (p < 0 ? retorno : retorno.mid(p + delimitador.size())).trimmed();
}

} // namespace kavro::edoc
