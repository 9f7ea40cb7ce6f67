/*
 * Turns what is stored about a serial bar-code reader into port settings, and decides which entry
 * of the modality form receives a reading. The settings go column by column into a configuration
 * the caller already holds, so a value that is not recognised can leave the earlier setting
 * standing. The routing depends on its arguments alone: bank 237 has its own branch, and the other
 * banks come from a table. The page list and the texts are fixed values for the form to use.
 */
#include "payables/LeitorCodBarModalidade.h"

#include "platform/db/Field.h"

namespace kavro::payables {

void aplicaParametrosLeitor(serial::ConfiguracaoPortaSerial& c, const ParametrosLeitor& p)
{
    using namespace kavro::serial;
    // The port name has no list to be checked against, so it replaces the earlier one whatever the
    // row holds.
    c.porta = db::convert::toString(p.porta);
    // Only an exact match is taken: 9600 is set, while 12000 matches nothing and the port keeps
    // its speed.
    const int velocidade = int(db::convert::toLargeInt(p.velocidade));
    for (int v : {2400, 4800, 9600, 14400, 19200, 38400})
        if (velocidade == v)
            c.velocidade = v;
    const int dados = int(db::convert::toLargeInt(p.bitsDados));
    if (dados >= 5 && dados <= 8)
        c.bitsDados = dados;
    // A null becomes -1, which equals neither 1 nor 1.5 and so ends in two stop bits.
    const double parada = p.bitsParada.isNull() ? -1 : db::convert::toFloat(p.bitsParada);
    c.parada = parada == 1 ? BitsParada::Um : parada == 1.5 ? BitsParada::UmEMeio : BitsParada::Dois;
    // The comparison is exact, case included. "Ímpar" goes through fromUtf8 because its accented
    // letter takes two bytes in UTF-8, which QLatin1String would read as two characters.
    const QString paridade = db::convert::toString(p.paridade);
    c.paridade = paridade == QLatin1String("Nenhum")              ? Paridade::Nenhuma
        : paridade == QLatin1String("Par")                        ? Paridade::Par
        : paridade == QString::fromUtf8("Ímpar")                  ? Paridade::Impar
        : paridade == QLatin1String("Marca")                      ? Paridade::Marca
                                                                  : Paridade::Espaco;
    // Unlike parity, an unknown text here matches no branch and the port's flow control stays as
    // it was.
    const QString fluxo = db::convert::toString(p.fluxo);
    if (fluxo == QLatin1String("Nenhum"))
        c.fluxo = ControleFluxo::Nenhum;
    else if (fluxo == QLatin1String("Hardware"))
        c.fluxo = ControleFluxo::Hardware;
    else if (fluxo == QLatin1String("Software"))
        c.fluxo = ControleFluxo::Software;
}

QString entradaLeitorCodBar(const QVariant& bancoModalidade, const QString& modalidadePagamento, const QString& leiautePagfor)
{
    // Null and blank both become -1, which no route has, so a row without a bank ends in the empty
    // result.
    const qlonglong banco = bancoModalidade.isNull() || db::convert::toString(bancoModalidade).trimmed().isEmpty()
        ? -1
        : db::convert::toLargeInt(bancoModalidade);
    const bool contas = modalidadePagamento == QLatin1String("11");
    struct Rota {
        qlonglong banco;
        const char* contas;   // release form 11 ("" as the others)
        const char* outras;
    };
    // An empty `contas` means the bank has no separate entry for form 11: with "11", bank 33 gives
    // edtCodBarraSantanderCtaTriComCodigoBarra, but bank 341 still gives edtCodBarItau.
    static const Rota rotas[] = {
        {1, "", "edtCodBarBB"},
        {33, "edtCodBarraSantanderCtaTriComCodigoBarra", "edtCodBarSantander"},
        {41, "EdtCodBarraBanrisulCtaTriComCodigoBarra", "edtBanrisulCodBarraTT"},
        {341, "", "edtCodBarItau"},
        {356, "", "edtCodBarReal"},
        {399, "", "edtCodBarHSBC"},
        {409, "", "edtCodBarUnb"},
        {422, "", "edtSafraCodBarraTT"},
        {637, "EdtCodBarraSofisaCtaTriComCodigoBarra", "edtSofisaCodBarraTT"},
        {745, "", "edtCodBarCtb"},
        {756, "EdtCodBarraSicoobCtaTriComCodigoBarra", "EdtCodBarraSicoob"},
    };
    // The layout is tested before the release form, so outside "CNAB 240" even form 11 reads into
    // ed_Codigo_Barra.
    if (banco == 237) {
        if (leiautePagfor != QLatin1String("CNAB 240"))
            return QStringLiteral("ed_Codigo_Barra");
        return contas ? QStringLiteral("edtCodBarraBradescoCtaTriComCodigoBarra") : QStringLiteral("edtCodBarBradesco");
    }
    for (const Rota& r : rotas)
        if (r.banco == banco)
            return QLatin1String(contas && *r.contas ? r.contas : r.outras);
    return {};
}

const std::vector<const char*>& paginasLeitorCodBar()
{
    static const std::vector<const char*> p = {
        "TabDupBancariaBB", "TabDupBancariaSantander", "TabSheet_terceiro", "TabDupBancariaBradesco", "TabDupBancariaItau",
        "TabDupBancariaReal", "TabSheet2", "TabDupBancariaUnb", "tabSafraTitulos", "tabSofisaTitulos", "tabBanrisulTitulos",
        "TabDupBancariaCtb", "TbSTitulosSicoob", "TabContasTributosComCodigoBarrasSantander", "TabContasTributosComCodigoBarras",
        "TbSContasSicoob"};
    return p;
}

QString textoLeitorCodBar(bool aberto) { return aberto ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"); }

QString mensagemFalhaLeitorCodBar()
{
    return QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros ou"
                          " no botão \"Leitor\" desta Tela!");
}

QString mensagemLeitorSemBanco() { return QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"); }

} // namespace kavro::payables
