/*
 * Holds the rules for the bank, barcode type and INSS code fields that the modality form repeats
 * on its bank pages. Static tables name the controls of a page and the variant of the rule it
 * follows, so one exit function serves many pages. The exits take the value from the row, not from
 * the control, look it up and write back names and ids. What the form has to show or focus comes
 * back in the result, as no exit opens a box or touches a control. Writes go through one helper
 * that does nothing unless the row is being edited, while reads also work in browse state.
 */
#include "payables/CamposBancoModalidade.h"

#include "core/U_KAVRO_Consultas.h"
#include "payables/BancoFornecedorModalidade.h"
#include "payables/ModalidadeFornecedor.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::payables {

namespace {

using F3 = TeclaF3Campo;

// The dataset must be open before its state is asked. gravaCampoBanco repeats this test, so the
// exits can call it without a guard of their own.
bool editandoCamposBanco(const db::Query& m) { return m.active() && m.editing(); }

// A closed dataset, a column that is not in it and a Null all come back as an empty QVariant, so
// callers need a single isNull test.
QVariant valorCampoBanco(const db::Query& m, const char* coluna)
{
    const db::Field* f = m.active() ? m.findField(QLatin1String(coluna)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

QString textoCampoBanco(const db::Query& m, const char* coluna) { return db::convert::toString(valorCampoBanco(m, coluna)); }

// An empty value clears the field, which is how the exits take out a name or an id that no longer
// applies. Outside edit the call is silently dropped.
void gravaCampoBanco(db::Query& m, const char* coluna, const QVariant& valor)
{
    if (!editandoCamposBanco(m))
        return;
    db::Field& f = m.fieldByName(QLatin1String(coluna));
    if (valor.isNull())
        f.clear();
    else
        f.setValue(valor);
}

// The focus name is optional: without it the notice has a text and a kind but no field to return
// to.
RecusaModalidade avisoCamposBanco(ui::MessageKind tipo, const QString& texto, const QString& foco = {})
{
    RecusaModalidade r;
    r.tipo = tipo;
    r.texto = texto;
    r.campoFoco = foco;
    return r;
}

} // namespace

// Maps a page's search button to the bank edit it serves and to the rule by which F3 in the edit
// clicks it. The names have to be copied from the form and not inferred: psqBancoBB1 is on the
// credit page and psqBancoBB on the collection page, but for psqBancoBradesco and
// psqBancoBradesco1 it is the other way round.
const std::vector<PesquisaBancoPagina>& pesquisasBancoPaginas()
{
    static const std::vector<PesquisaBancoPagina> t = {
        {"", "SpeedButton6", "DBEdit2", F3::Sempre},
        {"TabSheet_cc", "SpeedButton2", "DBEdit19", F3::Sempre},
        {"TabSheet_doc", "SpeedButton3", "DBEdit26", F3::Sempre},
        {"TabSheet_terceiro", "B_Banco_Pagfor", "edBanco", F3::Sempre},
        {"TabDDA", "SpeedButton4", "DBEdit115", F3::Sempre},
        {"TabSheet1", "SpeedButton8", "DBEdit6", F3::Sempre},
        {"TabSheet2", "SpeedButton10", "DBEdit13", F3::Sempre},
        {"TabCreditoCCBB", "psqBancoBB1", "dbeCodBancoForn", F3::Sempre},
        {"TabDupBancariaBB", "psqBancoBB", "dbtCodBancoFornBB", F3::EditHabilitado},
        {"TabCreditoCCReal", "psqBancoReal1", "dbeCodBancoFornReal", F3::BotaoHabilitado},
        {"TabDupBancariaReal", "psqBancoReal", "dbtCodBancoFornReal", F3::EditHabilitado},
        {"TabCreditoCCUnb", "psqBancoUnb1", "dbeCodBancoFornUnb", F3::Sempre},
        {"TabDupBancariaUnb", "psqBancoUnb", "dbtCodBancoFornUnb", F3::EditHabilitado},
        {"TabCreditoCCCtb", "psqBancoCtb1", "dbeCodBancoFornCtb", F3::Sempre},
        {"TabDupBancariaCtb", "psqBancoCtb", "dbtCodBancoFornCtb", F3::EditHabilitado},
        {"TabCreditoCCItau", "psqBancoItau1", "dbeCodBancoFornItau", F3::Sempre},
        {"TabDupBancariaItau", "psqBancoItau", "dbtCodBancoFornItau", F3::EditHabilitado},
        {"TabCreditoCCSantander", "psqBancoSantander1", "dbeCodBancoFornSantander", F3::Sempre},
        {"TabDupBancariaSantander", "psqBancoSantander", "dbtCodBancoFornSantander", F3::EditHabilitado},
        {"TabCreditoCCBradesco", "psqBancoBradesco", "dbeCodBancoFornBradesco", F3::Sempre},
        {"TabDupBancariaBradesco", "psqBancoBradesco1", "dbtCodBancoFornBradesco", F3::EditHabilitado},
        {"TbSCreditoSicoob", "SpeedButton29", "DBEdit156", F3::Sempre},
        {"TbSTitulosSicoob", "SpBBancoFornSicoob", "DBEdtCodBancoFornSicoob", F3::Sempre},
        {"tabSofisaCredito", "btnSofisaBancoFornecedor", "edtSofisaBancoFornecedor", F3::Sempre},
        {"tabSofisaTitulos", "btnSofisaBancoTT", "edtSofisaBancoFornecedorTT", F3::Sempre},
        {"tabBanrisulCredito", "btnBanrisulBancoFornecedor", "edtBanrisulBancoFornecedor", F3::Sempre},
        {"tabBanrisulTitulos", "btnBanrisulBancoTT", "edtBanrisulBancoFornecedorTT", F3::Sempre},
        {"tabSafraCredito", "btnSafraBancoFornecedor", "edtSafraBancoFornecedor", F3::Sempre},
        {"tabSafraTitulos", "btnSafraBancoTT", "edtSafraBancoFornecedorTT", F3::Sempre},
    };
    return t;
}

// Chooses the branch of saidaBancoCredito by the edit that was left. Pages that behave alike share
// a kind, so a new page usually needs a row here and no new code.
const std::vector<SaidaCreditoPagina>& saidasCreditoBanco()
{
    using S = SaidaCreditoBanco;
    static const std::vector<SaidaCreditoPagina> t = {
        {"DBEdit19", S::Pagfor},
        {"DBEdit115", S::Dda},
        {"DBEdit6", S::Hsbc},
        {"dbeCodBancoForn", S::Brasil},
        {"dbeCodBancoFornReal", S::Comum},
        {"dbeCodBancoFornUnb", S::Comum},
        {"dbeCodBancoFornCtb", S::Comum},
        {"dbeCodBancoFornItau", S::Comum},
        {"dbeCodBancoFornSantander", S::Comum},
        {"dbeCodBancoFornBradesco", S::Cnab240},
        {"DBEdit156", S::Lista},
        {"edtSofisaBancoFornecedor", S::Lista},
        {"edtBanrisulBancoFornecedor", S::Lista},
        {"edtSafraBancoFornecedor", S::Lista},
    };
    return t;
}

// The flags at the end of a row are the ones saidaBancoCobranca reads to warn about an unknown
// bank and to ignore a failed name lookup. The last four rows have both off: an unknown bank only
// gives an empty label there, and a database error goes on to the caller.
const std::vector<SaidaCobrancaPagina>& saidasCobrancaBanco()
{
    static const std::vector<SaidaCobrancaPagina> t = {
        {"edBanco", "lbbanco", "dbtTipoCodBar", true, false},
        {"DBEdit13", "Label21", "dbtTipoCodBarHSBC", true, false},
        {"dbtCodBancoFornBB", "lblBancoForn", "dbtTipoCodBarBB", true, false},
        {"dbtCodBancoFornReal", "lblBancoFornReal", "dbtTipoCodBarReal", true, false},
        {"dbtCodBancoFornUnb", "lblBancoFornUnb", "dbtTipoCodBarUnb", true, false},
        {"dbtCodBancoFornCtb", "lblBancoFornCtb", "dbtTipoCodBarCtb", true, false},
        {"dbtCodBancoFornItau", "lblBancoFornItau", "dbtTipoCodBarItau", true, false},
        {"dbtCodBancoFornSantander", "lblBancoFornSantander", "dbtTipoCodBarSantander", true, false},
        {"dbtCodBancoFornBradesco", "lblBancoFornBradesco", "dbtTipoCodBarBradesco", true, true},
        {"DBEdtCodBancoFornSicoob", "LblBancoFornSicoob", "DBEdTipoCodBarSicoob", false, false},
        {"edtSofisaBancoFornecedorTT", "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT", false, false},
        {"edtBanrisulBancoFornecedorTT", "LblBancoFornBanrisul", "edtBanrisulTipoCodBarraTT", false, false},
        {"edtSafraBancoFornecedorTT", "LblBancoFornSafra", "edtSafraTipoCodBarraTT", false, false},
    };
    return t;
}

// The bank edit and the barcode edit of a row are the same pair as in saidasCobrancaBanco, so a
// page added or renamed has to be changed in both tables. The bank edit is where
// verificaTipoCodBar sends the focus when the bank is missing.
const std::vector<CampoTipoCodBar>& camposTipoCodBar()
{
    static const std::vector<CampoTipoCodBar> t = {
        {"dbtTipoCodBar", "psqTipoCodBar", "lblTipoCodBar", "edBanco", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarHSBC", "psqTipoCodBarHSBC", "lblTipoCodBarHSBC", "DBEdit13", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarBB", "psqTipoCodBarBB", "lblTipoCodBarBB", "dbtCodBancoFornBB", F3::EditHabilitado, true},
        {"dbtTipoCodBarReal", "psqTipoCodBarReal", "lblTipoCodBarReal", "dbtCodBancoFornReal", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarUnb", "psqTipoCodBarUnb", "lblTipoCodBarUnb", "dbtCodBancoFornUnb", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarCtb", "psqTipoCodBarCtb", "lblTipoCodBarCtb", "dbtCodBancoFornCtb", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarItau", "psqTipoCodBarItau", "lblTipoCodBarItau", "dbtCodBancoFornItau", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarSantander", "psqTipoCodBarSantander", "lblTipoCodBarSantander", "dbtCodBancoFornSantander", F3::BotaoHabilitado, true},
        {"dbtTipoCodBarBradesco", "psqTipoCodBarbradesco", "lblTipoCodBarBradesco", "dbtCodBancoFornBradesco", F3::BotaoHabilitado, true},
        {"DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob", "DBEdtCodBancoFornSicoob", F3::Nenhuma, false},
        {"edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa", "edtSofisaBancoFornecedorTT", F3::BotaoVisivel, false},
        {"edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "LblTipoCodigoBarraBanrisul", "edtBanrisulBancoFornecedorTT", F3::BotaoVisivel, false},
        {"edtSafraTipoCodBarraTT", "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra", "edtSafraBancoFornecedorTT", F3::BotaoVisivel, false},
    };
    return t;
}

// Names are compared exactly, upper and lower case included. The pointer leads into the static
// table, so it stays valid and must not be deleted; an edit not listed gives nullptr.
const CampoTipoCodBar* campoTipoCodBar(const QString& edit)
{
    for (const CampoTipoCodBar& c : camposTipoCodBar())
        if (edit == QLatin1String(c.edit))
            return &c;
    return nullptr;
}

const std::vector<CampoParametroInss>& camposParametroInss()
{
    static const std::vector<CampoParametroInss> t = {
        {"TabSheet1", "DBEdit11", "SpeedButton9", "dbtDescricaoPagamentoHSBC", true, F3::Sempre},
        {"TabTributoItau", "dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", "lblDescricaoPagamentoItau", false, F3::BotaoHabilitadoVisivel},
        {"TabTributoBradesco", "dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco", "lblDescricaoPagamentoBradesco", false,
         F3::BotaoHabilitadoVisivel},
        {"TbSTributoSicoob", "Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob", "lblSicoobDescricaoPagamento", false, F3::BotaoHabilitadoVisivel},
        {"tabSofisaTributo", "edtSofisaTributoCodPagamento", "btnSofisaTributoCodPagamento", "lblSofisaDescricaoPagamento", false,
         F3::BotaoHabilitadoVisivel},
        {"tabBanrisulTributo", "edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento", "lblBanrisulDescricaoPagamento", false,
         F3::BotaoHabilitadoVisivel},
    };
    return t;
}

// A page appears once in the table, so the first match is the only one. Pages without an INSS code
// give nullptr, which the caller has to test.
const CampoParametroInss* campoParametroInssDaPagina(const QString& pagina)
{
    for (const CampoParametroInss& c : camposParametroInss())
        if (pagina == QLatin1String(c.pagina))
            return &c;
    return nullptr;
}

const std::vector<BotaoCadastroBanco>& botoesCadastroBanco()
{
    static const std::vector<BotaoCadastroBanco> t = {
        {"", "SpeedButton7"},
        {"TabSheet_terceiro", "SpeedButton5"},
        {"TabSheet2", "SpeedButton11"},
        {"TbSTitulosSicoob", "SpeedButton31"},
        {"tabSofisaTitulos", "SpeedButton36"},
        {"tabBanrisulTitulos", "SpeedButton35"},
        {"tabSafraTitulos", "btnCadastraBancoSafra"},
        // the collection pages of banks 1, 356, 409, 745, 341, 33 and 237 CNAB 240
        {"TabDupBancariaBB", "btnCadastraBancoBB"},
        {"TabDupBancariaReal", "btnCadastraBancoReal"},
        {"TabDupBancariaUnb", "btnCadastraBancoUnb"},
        {"TabDupBancariaCtb", "btnCadastraBancoCtb"},
        {"TabDupBancariaItau", "btnCadastraBancoItau"},
        {"TabDupBancariaSantander", "btnCadastraBancoSantander"},
        {"TabDupBancariaBradesco", "btnCadastraBancoBradesco"},
    };
    return t;
}

// The rule picks which of the three states counts and the others are ignored. With
// BotaoHabilitadoVisivel, a button that is enabled but hidden gives false, while with
// BotaoHabilitado the same button gives true.
bool f3ClicaBotao(TeclaF3Campo regra, bool editHabilitado, bool botaoHabilitado, bool botaoVisivel)
{
    switch (regra) {
    case F3::Sempre: return true;
    case F3::EditHabilitado: return editHabilitado;
    case F3::BotaoHabilitado: return botaoHabilitado;
    case F3::BotaoVisivel: return botaoVisivel;
    case F3::BotaoHabilitadoVisivel: return botaoHabilitado && botaoVisivel;
    case F3::Nenhuma: return false;
    }
    // Reached only by a value outside the enumeration, which then clicks nothing.
    return false;
}

// The optional condition is the one saidaBancoModalidade applies in its lookups, so a list opened
// with it leaves out banks that the exit would not find. The result has the name first and the
// code second.
QString sqlPesquisaBancoModalidade(bool soPagamentoEletronico)
{
    return QStringLiteral("SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KAVRO_FIN.BANCO WHERE NOME LIKE :WordSearch")
        + (soPagamentoEletronico ? QStringLiteral(" AND REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL") : QString());
}

// Needs the bank bound besides the search text. It is the same restriction as in
// verificaTipoCodBar, which describes a type only when it belongs to the row's bank.
QString sqlPesquisaTipoCodBar()
{
    return QStringLiteral("SELECT /*PRG #6018 */ descricao \"Descrição\", id_tipo_codbar \"Código\" FROM KAVRO_FIN.TIPO_CODBAR"
                          " WHERE Codigo_Banco = :codigo_banco AND descricao LIKE :wordsearch");
}

// The code comes first and the description is cut to 250 characters for the list; the search
// itself still runs over the whole description.
QString sqlPesquisaParametroInss()
{
    return QStringLiteral("SELECT /*PRG #6018 */ codigo \"Código\", SUBSTR(descricao, 1, 250) \"Descrição\""
                          " FROM KAVRO_RH.PARAMETRO_PAGAMENTO_INSS WHERE descricao LIKE :WordSearch");
}

ResultadoModalidade saidaBancoModalidade(db::Query& m, QString& leiautePagfor)
{
    // 1
    const QVariant banco = valorCampoBanco(m, "CODIGO_BANCO_MODALIDADE");
    // Null, blank and 0 all mean that no bank was chosen. The exit ends without a notice, and
    // `leiautePagfor` keeps the value it had before.
    if (banco.isNull() || db::convert::toString(banco).trimmed().isEmpty() || db::convert::toFloat(banco) == 0)
        return std::nullopt;
    // 2: the supplier's bank by default
    if (editandoCamposBanco(m)) {
        // No value means that the title or its supplier was not found, and the supplier's bank is
        // left alone. A Null inside the value means that no source has a bank, and that Null can
        // go into the row.
        const std::optional<QVariant> padrao = bancoFornecedorModalidade(valorCampoBanco(m, "SEQUENCIAL_TITULO_PAGAR"),
                                                                        valorCampoBanco(m, "ID_TITULO_PAGAR_MODALIDADE"), false);
        if (padrao) {
            db::Field& fornecedor = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
            // While editing, the default replaces the bank in the row; as the statement looks at
            // the stored modality first, this brings back the stored bank when there is one. On
            // insert it only fills an empty field: a typed 33 stays 33 even if the supplier's bank
            // is 341.
            if (!fornecedor.readOnly && (m.state() == db::DatasetState::Edit || fornecedor.isNull()))
                gravaCampoBanco(m, "CODIGO_BANCO_FORNECEDOR", *padrao);
            // The name is looked up from the row after the step above, so it belongs to the bank
            // that stayed there, whether default or typed.
            gravaCampoBanco(m, "BANCO_CREDITO", db::convert::toString(nomeBancoModalidade(valorCampoBanco(m, "CODIGO_BANCO_FORNECEDOR"))));
        }
    }
    // 3, 4
    const QVariant nome = core::buscaCampo("KAVRO_FIN.BANCO", "NOME", "CODIGO_BANCO", "REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL", banco);
    // A bank without REMESSA_PAGAMENTO_ELETRONICO is not found by this lookup, so the name is
    // cleared even though the bank exists.
    gravaCampoBanco(m, "BANCO_MODALIDADE", nome);
    // Handed to the caller in any state, browse included. An empty layout is what refuses the
    // bank, so one that is found but has no layout gets the same message as one not found. By then
    // the name and the supplier's bank have already been written.
    leiautePagfor = db::convert::toString(core::buscaCampo("KAVRO_FIN.BANCO", "LEIAUTE_PAGFOR", "CODIGO_BANCO",
                                                                     "REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL", banco));
    // 5
    if (leiautePagfor.trimmed().isEmpty())
        return avisoCamposBanco(ui::MessageKind::Error, QStringLiteral("Banco não Localizado! Por favor, verifique!"));
    return std::nullopt;
}

ResultadoCampoBanco saidaBancoCredito(db::Query& m, SaidaCreditoBanco tipo, const QString& edit)
{
    using S = SaidaCreditoBanco;
    ResultadoCampoBanco r;
    // In browse state the result is empty: no notice, no refusal and nothing said about the DDA
    // panel.
    if (!editandoCamposBanco(m))
        return r;
    const QVariant banco = valorCampoBanco(m, "CODIGO_BANCO_FORNECEDOR");
    const QString texto = db::convert::toString(banco);
    // A lambda so that the query runs only in the branches that need the name; a blank bank in
    // most kinds never reaches the database.
    const auto nome = [&] { return db::convert::toString(nomeBancoModalidade(banco)); };
    switch (tipo) {
    case S::Pagfor:
    case S::Dda:
    case S::Hsbc:
        // Pagfor and Dda look the name up even for an empty bank, so a cleared code also renews
        // the name. Hsbc skips Null and 0 and keeps the name already there.
        if (tipo != S::Hsbc || (!banco.isNull() && db::convert::toFloat(banco) != 0)) {
            // These three kinds go on after a failed lookup or write. In the other kinds the same
            // error reaches the caller.
            try {
                gravaCampoBanco(m, "BANCO_CREDITO", nome());
            } catch (const std::exception&) {
                // the name on screen stays as it was
            }
        }
        // Decided outside the try, so a failed name lookup does not affect it. Bank 341 gives
        // true; bank 237 and an empty field give false.
        if (tipo == S::Dda)
            r.painelDda = !banco.isNull() && !texto.isEmpty() && db::convert::toFloat(banco) != 237;
        break;
    case S::Brasil:
        // A blank bank leaves the name as it was; the Comum kind clears it instead.
        if (texto.isEmpty())
            break;
        gravaCampoBanco(m, "BANCO_CREDITO", nome());
        // Bank 1 empties the compensation code; with any other bank the code in the row is kept.
        if (db::convert::toFloat(banco) == 1)
            gravaCampoBanco(m, "CODIGO_COMPENSACAO", QString());
        break;
    case S::Comum:
    case S::Cnab240:
        if (texto.isEmpty()) {
            gravaCampoBanco(m, "BANCO_CREDITO", QVariant());
            break;
        }
        {
            // The braces give `n` a scope of its own, since a later case label may not jump over
            // its initialisation.
            const QString n = nome();
            gravaCampoBanco(m, "BANCO_CREDITO", n);
            // The unknown bank gives a notice but not a refusal, so `recusa` stays as it was
            // created. The Comum kind writes the empty name and says nothing.
            if (tipo == S::Cnab240 && n.isEmpty())
                r.aviso = avisoCamposBanco(ui::MessageKind::Error, QStringLiteral("Banco não encontrado. Verifique!"), edit);
        }
        break;
    case S::Lista:
        // Blanks are trimmed here, so a field holding only spaces counts as empty and the name is
        // not touched.
        if (texto.trimmed().isEmpty())
            break;
        if (const QString n = nome(); !n.isEmpty()) {
            gravaCampoBanco(m, "BANCO_CREDITO", n);
        } else {
            // The name is cleared before the refusal is returned, so the row does not keep the
            // name of the previous bank beside a code that was not found.
            gravaCampoBanco(m, "BANCO_CREDITO", QVariant());
            r.aviso = avisoCamposBanco(ui::MessageKind::Error, QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"), edit);
            // What sets this kind apart from Cnab240: the caller gets the notice together with the
            // mark that the exit is refused.
            r.recusa = true;
        }
        break;
    }
    return r;
}

// Gives the label for the bank's name and proposes a barcode type when the bank changes.
// `novoCodBanco` is the caller's memory of the last bank treated: it must outlive the call, or
// each exit would look like a change and replace a type the user had chosen.
ResultadoCampoBanco saidaBancoCobranca(db::Query& m, const SaidaCobrancaPagina& pagina, double& novoCodBanco)
{
    ResultadoCampoBanco r;
    if (!editandoCamposBanco(m))
        return r;
    const QVariant banco = valorCampoBanco(m, "CODIGO_BANCO_FORNECEDOR");
    const QString texto = db::convert::toString(banco).trimmed();
    // 1
    try {
        // An empty label means that the bank has no name; no label at all means that the lookup
        // failed and the error was ignored. The two must stay distinct for the test below.
        r.rotulo = db::convert::toString(nomeBancoModalidade(banco));
    } catch (const std::exception&) {
        if (!pagina.errosIgnorados)
            throw;
    }
    // Asks for a label that is present and empty, so an ignored database error is not reported as
    // an unknown bank. A blank field gives no warning either.
    if (pagina.avisaNaoEncontrado && r.rotulo && r.rotulo->isEmpty() && !texto.isEmpty())
        r.aviso = avisoCamposBanco(ui::MessageKind::Error, QStringLiteral("Banco não encontrado. Verifique!"), QLatin1String(pagina.edit));
    // 2, 3
    const double codigo = texto.isEmpty() ? 0 : db::convert::toFloat(banco);
    // With 341 remembered, leaving the field at 341 is no change and a type already in the row is
    // kept; typing 33 is a change and the default of 33 is sought. A blank bank never counts as a
    // change, but the search still goes on when the row has no type.
    const bool mudou = !texto.isEmpty() && codigo != novoCodBanco;
    if (!mudou && !textoCampoBanco(m, "ID_TIPO_CODBAR").isEmpty())
        return r;
    // 4, 5
    const double tipo = tipoCodBarPadraoBanco(banco);
    // Remembered only after the default was obtained: if that call throws, the old bank stays in
    // memory and the next exit tries again. A blank bank is remembered as 0.
    novoCodBanco = codigo;
    // A result of 0 writes nothing, so the type in the row stays.
    if (tipo > 0)
        gravaCampoBanco(m, "ID_TIPO_CODBAR", tipo);
    return r;
}

// The dataset is const: this check writes nothing and works in any state. The result is either a
// refusal for the missing bank or a description for the label; when an error is ignored, neither
// is set and the label can stay as it was.
ResultadoTipoCodBar verificaTipoCodBar(const db::Query& m, const CampoTipoCodBar& campo)
{
    ResultadoTipoCodBar r;
    const QVariant banco = valorCampoBanco(m, "CODIGO_BANCO_FORNECEDOR");
    // 1
    if (db::convert::toString(banco).isEmpty()) {
        r.recusa = avisoCamposBanco(ui::MessageKind::Warning, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                                    QLatin1String(campo.banco));
        return r;
    }
    // 2: among the types of the row's bank only, the bank bound
    const QVariant tipo = valorCampoBanco(m, "ID_TIPO_CODBAR");
    // A missing type is not refused. The empty description clears the label and saves the query.
    if (db::convert::toString(tipo).isEmpty()) {
        r.descricao = QString();
        return r;
    }
    try {
        db::Query q;
        // The type has to match the bank as well as its own id: a type kept from the previous bank
        // finds no row and gives an empty description.
        q.sql() << "SELECT /*PRG #6018 */ descricao FROM KAVRO_FIN.TIPO_CODBAR WHERE Id_Tipo_CodBar = :id_tipo_codbar"
                << " AND Codigo_Banco = :codigo_banco";
        q.paramByName(QStringLiteral("id_tipo_codbar")).setAsFloat(db::convert::toFloat(tipo));
        q.paramByName(QStringLiteral("codigo_banco")).setAsFloat(db::convert::toFloat(banco));
        q.open();
        r.descricao = q.isEmpty() ? QString() : q.field(0).asString();
    } catch (const std::exception&) {
        // The bare throw passes on the same exception for the pages that do not ignore errors.
        if (!campo.errosIgnorados)
            throw;
    }
    return r;
}

// Turns the INSS code in the row into the parameter's id and description. The code goes through an
// integer before it is bound as text, so "0123" is looked up as "123". An empty or zero code
// leaves both columns alone.
ResultadoModalidade saidaParametroInss(db::Query& m)
{
    if (!editandoCamposBanco(m))
        return std::nullopt;
    // 1
    const QVariant codigo = valorCampoBanco(m, "CODIGO_PARAMETRO_PAG_INSS");
    if (codigo.isNull() || db::convert::toString(codigo).trimmed().isEmpty() || db::convert::toLargeInt(codigo) == 0)
        return std::nullopt;
    // 2: a database error goes on to the error dialog, the row as it was
    db::Query q;
    q.sql() << "SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO   FROM KAVRO_RH.PARAMETRO_PAGAMENTO_INSS "
            << " WHERE CODIGO = :CODIGO_PARAMETRO_PAG_INSS";
    // the code as an integer; the table keeps it as text
    q.paramByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsString(QString::number(db::convert::toLargeInt(codigo)));
    q.open();
    // 3
    if (!q.isEmpty()) {
        // Id and description are written together from the same record, so they cannot belong to
        // different parameters.
        gravaCampoBanco(m, "ID_PARAMETRO_PAGAMENTO_INSS", q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).asFloat());
        gravaCampoBanco(m, "DESCRICAO_PARAMETRO_PAG_INSS", q.fieldByName(QStringLiteral("DESCRICAO")).value());
        return std::nullopt;
    }
    // 4
    gravaCampoBanco(m, "ID_PARAMETRO_PAGAMENTO_INSS", QVariant());
    // Both columns are emptied before the notice is returned, so an unknown code does not keep the
    // id of the parameter found before. The code itself stays in the row.
    gravaCampoBanco(m, "DESCRICAO_PARAMETRO_PAG_INSS", QVariant());
    return avisoCamposBanco(ui::MessageKind::Error, QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"));
}

// The quiet variant of saidaParametroInss: an unknown code gives no notice, just an empty
// description and no id. The code is passed to the lookups as it is in the row, without the
// passage through an integer.
void saidaParametroInssHsbc(db::Query& m)
{
    if (!editandoCamposBanco(m))
        return;
    const QVariant codigo = valorCampoBanco(m, "CODIGO_PARAMETRO_PAG_INSS");
    if (codigo.isNull() || db::convert::toString(codigo).trimmed().isEmpty() || db::convert::toFloat(codigo) == 0)
        return;
    // both read before either is written: an error leaves the row as it was
    const QVariant descricao = core::buscaCampo("KAVRO_RH.PARAMETRO_PAGAMENTO_INSS", "DESCRICAO", "CODIGO", "", codigo);
    const QVariant id = core::buscaCampo("KAVRO_RH.PARAMETRO_PAGAMENTO_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "CODIGO", "", codigo);
    gravaCampoBanco(m, "DESCRICAO_PARAMETRO_PAG_INSS", db::convert::toString(descricao));
    // a code not found leaves no id of another parameter behind
    gravaCampoBanco(m, "ID_PARAMETRO_PAGAMENTO_INSS", id.isNull() ? QVariant() : QVariant(db::convert::toFloat(id)));
}

// Wraps the caller's statement as a subquery and filters it by the code. The statement must be a
// complete SELECT with columns named exactly "Código" and "Filial", as the quoted name is
// case-sensitive, and it cannot have parameters of its own because only :codigo_filial is bound.
QString nomeFilialCitiBank(const QString& sqlFiliais, const QVariant& codigoFilial)
{
    const QString codigo = db::convert::toString(codigoFilial);
    // Without a code there is nothing to look for; the empty name is also the answer for a branch
    // that is not in the list.
    if (codigo.isEmpty())
        return {};
    db::Query q;
    q.sql() << QStringLiteral("SELECT /*PRG #6018 */ * FROM (%1) FILIAIS WHERE \"Código\" = :codigo_filial").arg(sqlFiliais);
    q.paramByName(QStringLiteral("codigo_filial")).setAsString(codigo);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("Filial")).asString();
}

} // namespace kavro::payables
