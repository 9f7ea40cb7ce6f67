// The item rules of the import: the mapped CFOP and tax codes with their checks.
#include "xmlimport/RegrasItensImportacao.h"
#include "xmlimport/ApoioRegrasItens.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

using namespace apoioitens;

// ---------------------------------------------------------------------------------------------
// The mapped fiscal codes

double RegrasItensImportacao::fornecedorPorEntidade()
{
    // The supplier is reached through its entity, matched on the emitter's CPF_CNPJ. The ORDER BY
    // fixes which one wins when several suppliers share that entity: the first by code.
    ConsultaItens c(QStringLiteral("SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F, KAVRO_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = F.ID_ENTIDADE"
                                   " AND E.CPF_CNPJ = :CPF_CNPJ ORDER BY F.CODIGO_FORNECEDOR"),
                    {{QStringLiteral("CPF_CNPJ"), motor_.contexto.CNPJEmitente}});
    return c.vazia() ? 0 : db::convert::toFloat(c.valor("CODIGO_FORNECEDOR"));
}

// Looks the emitter up by the CGC held on the supplier row itself, without going through the
// entity. The 0 for "not found" is passed on by validaCfopPara to listaCfop as a supplier code.
double RegrasItensImportacao::fornecedorPorCgc()
{
    const LinhaReferencia c = consultaReferencia(QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR WHERE CGC = :CGC ORDER BY CODIGO_FORNECEDOR"),
                                         {{QStringLiteral("CGC"), motor_.contexto.CNPJEmitente}});
    return c.vazia() ? 0 : db::convert::toFloat(c.valor("CODIGO_FORNECEDOR"));
}

// Leaves its result in the engine's state rather than returning it: ExisteRegraNFE tells listaCfop
// whether SQLRegraCFOPNFE replaces the list based on the states.
void RegrasItensImportacao::montaRegraCfop()
{
    // Leaving here keeps both state fields as they stand.
    if (!nfe() && !motor_.geracao().regraCfopTodoDocumento())
        return;
    // A generation that takes its default IPI from the CFOP does without the first-digit rule, so
    // listaCfop falls back to comparing the states.
    if (motor_.geracao().cfopComIpiPadrao()) {
        motor_.estado.ExisteRegraNFE = false;
        return;
    }
    // The supplier's exit digit is turned into the matching entry digit: 5 becomes 1, 6 becomes 2
    // and 7 becomes 3. A CfopDe of 6102 therefore offers the entry codes starting with 2.
    const QString digito = primeiroDigitoItem(textoItem(itens(), "CfopDe"));
    QString entrada;
    if (digito == QLatin1String("5"))
        entrada = QStringLiteral("1");
    else if (digito == QLatin1String("6"))
        entrada = QStringLiteral("2");
    else if (digito == QLatin1String("7"))
        entrada = QStringLiteral("3");
    // Another first digit, or none, has no entry counterpart. The flag must be cleared, or the SQL
    // built for a previous row would still be used.
    if (entrada.isEmpty()) {
        motor_.estado.ExisteRegraNFE = false;
        return;
    }
    motor_.estado.ExisteRegraNFE = true;
    // In the pattern, %1 is the placeholder and the % after it is the SQL wildcard, so "1" gives
    // LIKE '1%'. Splicing the text in is acceptable because entrada can be just one of the three
    // literals above.
    motor_.estado.SQLRegraCFOPNFE = QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO \"Código\", NOME \"Descrição\" FROM KAVRO_MAT.NATUREZA_OPERACAO"
                                                   " WHERE OPERACAO = 'E' AND CODIGO_NATUREZA_OPERACAO LIKE '%1%'")
                                        .arg(entrada);
}

// True when the entry category may use a CFOP that disagrees with the states. Both listaCfop and
// fimRecusaPrimeiroDigito consult it, so the list and the digit check relax together.
bool RegrasItensImportacao::excecaoUf()
{
    if (motor_.estado.vPermiteTrasporteInterestadual != 1)
        return false;
    bool ok = false;
    // The category comes from the screen as text. If it is not a number a null is bound, which
    // equals no row in SQL, so there is no exception.
    const double categoria = motor_.tela.categoriaEntrada.trimmed().toDouble(&ok);
    const LinhaReferencia c =
        consultaReferencia(QStringLiteral("SELECT 1 UM FROM KAVRO_MAT.CATEGORIA_EXCECAO_UF_CFOP WHERE UF = :UF AND SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
                   {{QStringLiteral("UF"), motor_.contexto.UfDestinatario}, {QStringLiteral("CATEGORIA"), ok ? QVariant(categoria) : QVariant()}});
    return !c.vazia();
}

// Serves both the search list and the check of a single code. Since the filters are shared, a code
// passes the check for a supplier exactly when that supplier's list would show it.
PedidoPesquisaImportacao RegrasItensImportacao::listaCfop(double fornecedor, const QVariant& cfop)
{
    // Rebuilt on each call because the rule depends on the CfopDe of the current row.
    montaRegraCfop();
    PedidoPesquisaImportacao p;
    if (motor_.estado.ExisteRegraNFE) {
        p.sql = motor_.estado.SQLRegraCFOPNFE;
    } else {
        p.sql = QStringLiteral("SELECT N.CODIGO_NATUREZA_OPERACAO \"Código\", N.NOME \"Descrição\" FROM KAVRO_MAT.NATUREZA_OPERACAO N WHERE N.OPERACAO = 'E'");
        if (!excecaoUf()) {
            // 'DE' keeps the natures for a supplier in the company's own state, 'FE' the others. A
            // supplier code that matches no row, such as the 0 of a failed lookup, ends in 'FE'.
            p.sql += QStringLiteral(" AND N.TIPO_NATUREZA = CASE WHEN EXISTS (SELECT 1 FROM KAVRO_MAT.FORNECEDOR F, KAVRO_FIS.EMPRESA E"
                                    " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND F.UF = E.UF)"
                                    " THEN 'DE' ELSE 'FE' END");
            // Bound in this branch alone, as the other forms of the SELECT do not name these two
            // parameters.
            p.valores = {{QStringLiteral("CODIGO_FORNECEDOR"), fornecedor}, {QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa}};
        }
    }
    if (cfop.isValid()) {
        // Both SELECTs already have a WHERE, so an AND can follow either. The column goes without
        // the N alias because the rule's SELECT does not declare it.
        p.sql += QStringLiteral(" AND CODIGO_NATUREZA_OPERACAO = :CFOP");
        p.valores.insert(QStringLiteral("CFOP"), cfop);
    } else {
        p.sql += QStringLiteral(" ORDER BY 1");
    }
    return p;
}

// Checks the code about to be stored by asking listaCfop for that one code. Nothing is checked
// while Confere is off, and an empty code is accepted, so a mapping can be cleared.
void RegrasItensImportacao::validaCfopPara(const QVariant& valor)
{
    if (!motor_.estado.Confere)
        return;
    const QString texto = db::convert::toString(valor).trimmed();
    if (texto.isEmpty())
        return;
    const PedidoPesquisaImportacao p = listaCfop(fornecedorPorCgc(), numeroItem(texto));
    const LinhaReferencia c = consultaReferencia(p.sql, p.valores);
    if (motor_.geracao().cfopComIpiPadrao()) {
        if (c.vazia()) {
            ui::dialogs().information(QStringLiteral("CFOP inválido."), QStringLiteral("CFOP"));
            throw Abort();
        }
        // Once the CFOP is accepted, its default IPI situation is copied into IpiPara. A CFOP
        // without a default leaves the present IpiPara alone.
        ConsultaItens padrao(QStringLiteral("SELECT CST_PADRAO_IPI FROM KAVRO_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :CFOP"),
                             {{QStringLiteral("CFOP"), numeroItem(texto)}});
        if (!padrao.vazia() && !padrao.valor("CST_PADRAO_IPI").isNull())
            campoItem(itens(), "IpiPara").setValue(padrao.valor("CST_PADRAO_IPI"));
        return;
    }
    // An unlisted code gets the more precise refusal first. On an NF-e with CfopDe 5102, the value
    // 2102 raises "Dentro do Estado" in verificaPrimeiroDigito, while an unregistered 1999 passes
    // the digit test and ends in the general warning below.
    if (!c.vazia())
        return;
    // The first digit against the operation, on the value about to be stored.
    verificaPrimeiroDigito(texto);
    ui::dialogs().warning(QStringLiteral("CFOP Inválido, ou não cadastrado!"));
    throw Abort();
}

// Tests the CfopPara already stored in the current row, not a value on its way in. The generation
// decides how the refusal is delivered: an exception carrying the text, or a warning box followed
// by a silent abort.
void RegrasItensImportacao::validaCfopOperacao()
{
    const QString cfopPara = textoItem(itens(), "CfopPara");
    if (!motor_.geracao().cfopOperacaoEmCaixa()) {
        verificaPrimeiroDigito(cfopPara);
        return;
    }
    const QString fim = fimRecusaPrimeiroDigito(cfopPara);
    if (fim.isEmpty())
        return;
    ui::dialogs().warning(QStringLiteral("O CFOP informado ") + cfopPara + kFimCfopItem + fim + QStringLiteral("! Por favor, verifique!"));
    throw Abort();
}

void RegrasItensImportacao::verificaPrimeiroDigito(const QString& cfopPara)
{
    const QString fim = fimRecusaPrimeiroDigito(cfopPara);
    if (!fim.isEmpty())
        throw Error(QStringLiteral(" - O CFOP informado ") + cfopPara + kFimCfopItem + fim + QStringLiteral("! Por favor, verifique!"));
}

// Decides without showing or raising anything, so its two callers can word and deliver the refusal
// their own way.
QString RegrasItensImportacao::fimRecusaPrimeiroDigito(const QString& cfopPara)
{
    db::Query& q = itens();
    const QString de = primeiroDigitoItem(textoItem(q, "CfopDe"));
    const QString para = primeiroDigitoItem(cfopPara);
    // At most one of the three becomes true. When none does, for instance with a CfopDe that
    // starts with neither 5, 6 nor 7, no digit is refused.
    bool dentro = false, fora = false, exportacao = false;
    // The second generation reads the supplier's CFOP for every document, a CT-e too.
    if (nfe() || motor_.geracao().cfopOperacaoEmCaixa()) {
        dentro = de == QLatin1String("5");
        fora = de == QLatin1String("6");
        exportacao = de == QLatin1String("7");
    } else if (!excecaoUf()) {
        // Without the supplier's CFOP to go by, the two states decide, and exportacao stays false.
        // Under an exception both flags stay false and the code is accepted whatever its digit.
        dentro = motor_.estado.UF == motor_.contexto.UfDestinatario;
        fora = !dentro;
    }
    QString fim;
    // With CfopDe 6102, fora is set and the entry code must start with 2: 1102 returns "Fora do
    // Estado", 2102 returns the empty text.
    if (dentro && para != QLatin1String("1"))
        fim = QStringLiteral("Dentro do Estado");
    else if (fora && para != QLatin1String("2"))
        fim = QStringLiteral("Fora do Estado");
    else if (exportacao && para != QLatin1String("3"))
        fim = QStringLiteral("em Exportação");
    return fim;
}

// Checks a situation code against the table of its field. A campo other than IcmsPara and IpiPara
// is treated as PIS/Cofins, so a new field needs its own branch before that last lookup.
void RegrasItensImportacao::validaSituacao(const QString& campo, const QVariant& valor)
{
    if (!motor_.estado.Confere)
        return;
    const QString codigo = db::convert::toString(valor).trimmed();
    if (codigo.isEmpty())
        return;
    // The item rows' refusals carry the generation's prefix.
    const QString prefixo = motor_.geracao().prefixoMensagemMaterial();
    if (campo == QLatin1String("IcmsPara")) {
        const LinhaReferencia c = consultaReferencia(QStringLiteral("SELECT 1 UM FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO"),
                                             {{QStringLiteral("CODIGO"), codigo}});
        if (c.vazia()) {
            ui::dialogs().information(prefixo + QStringLiteral("ICMS inválido."), QStringLiteral("ICMS"));
            throw Abort();
        }
        return;
    }
    if (campo == QLatin1String("IpiPara")) {
        // Restricted to entry situations, unlike the ICMS lookup above, whose query has no
        // operation condition.
        const LinhaReferencia c =
            consultaReferencia(QStringLiteral("SELECT 1 UM FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO AND OPERACAO = 'E'"),
                       {{QStringLiteral("CODIGO"), codigo}});
        if (c.vazia()) {
            ui::dialogs().information(prefixo + QStringLiteral("IPI inválido."), QStringLiteral("IPI"));
            throw Abort();
        }
        return;
    }
    // The same row serves to validate the code and to supply its rates. COALESCE prefers the
    // non-cumulative rate and takes the cumulative one when the first is null.
    const LinhaReferencia c =
        consultaReferencia(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, COALESCE(ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO) PIS,"
                                  " COALESCE(ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO) COFINS FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                                  " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO AND OPERACAO = 'E'"),
                   {{QStringLiteral("CODIGO"), codigo}});
    if (c.vazia()) {
        ui::dialogs().information(prefixo + QStringLiteral("PIS/Cofins inválido."), QStringLiteral("PIS/Cofins"));
        throw Abort();
    }
    // The first and second generations keep the document's rates.
    if (!motor_.geracao().taxasPadraoPisCofins())
        return;
    // The rates the situation brings: its own, else none for a taxed situation, else 0.
    const bool tributado = db::convert::toFloat(c.valor("CODIGO_TIPO_TRIBUTACAO")) == 1;
    db::Query& q = itens();
    const double liquido = campoItem(q, "ProdutoValorLiquido").asFloat();
    // A null rate becomes 0 for an untaxed situation, but for a taxed one it leaves the document's
    // rate and base untouched.
    auto aplica = [&](const char* coluna, const char* aliquota, const char* base) {
        QVariant taxa = c.valor(coluna);
        if (taxa.isNull() && !tributado)
            taxa = 0.0;
        if (taxa.isNull())
            return;
        campoItem(q, aliquota).setValue(taxa);
        // The net value fills a base that is still 0, and then just for a positive rate. With a
        // net value of 200 and a rate of 2, a base of 0 becomes 200, while a base of 150 stays.
        if (campoItem(q, base).asFloat() == 0 && db::convert::toFloat(taxa) > 0)
            campoItem(q, base).setAsFloat(liquido);
    };
    aplica("PIS", "AliquotaPis", "BaseCalculoPIS");
    aplica("COFINS", "AliquotaCofins", "BaseCalculoCofins");
}

// Returns -1 when the code has no row, which lets mudancaIpi tell an unknown code from an untaxed
// one. The callers treat 1 as taxed.
int RegrasItensImportacao::tipoTributacao(const QString& tabela, const QString& coluna, const QString& codigo, bool entrada)
{
    // `tabela` and `coluna` come from the three situation tables of this file.
    const LinhaReferencia c = consultaReferencia(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM %1 WHERE %2 = :CODIGO%3")
                                             .arg(tabela, coluna, entrada ? QStringLiteral(" AND OPERACAO = 'E'") : QString()),
                                         {{QStringLiteral("CODIGO"), codigo}});
    return c.vazia() ? -1 : int(db::convert::toFloat(c.valor("CODIGO_TIPO_TRIBUTACAO")));
}

// On an NF-e the rate is locked and its value kept. On other documents a taxed code opens the
// column, and anything else, an unknown code included, zeroes the rate and locks it.
void RegrasItensImportacao::mudancaIcms()
{
    db::Query& q = itens();
    if (nfe()) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIcms"), true);
        return;
    }
    if (tipoTributacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), textoItem(q, "IcmsPara"), false) == 1) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIcms"), false);
    } else {
        campoItem(q, "AliquotaIcms").setAsFloat(0);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIcms"), true);
    }
}

void RegrasItensImportacao::mudancaIpi()
{
    if (!motor_.estado.Confere)
        return;
    db::Query& q = itens();
    const QString codigo = textoItem(q, "IpiPara").trimmed();
    // An empty code skips the query and keeps -1. The test below therefore has to look at the code
    // too, or clearing the field would be refused as invalid.
    const int tipo = codigo.isEmpty() ? -1 : tipoTributacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI"), QStringLiteral("CODIGO_SITUACAO_IPI"), codigo, true);
    if (!codigo.isEmpty() && tipo == -1)
        throw Error(QStringLiteral("IPI inválido."));
    // Reached after the code check, so an unknown IPI code is refused on an NF-e as well.
    if (nfe()) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIPI"), true);
    } else if (tipo == 1) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIPI"), false);
    } else {
        campoItem(q, "AliquotaIPI").setAsFloat(0);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaIPI"), true);
    }
}

// One situation code governs both contributions, so the PIS and Cofins columns open, lock and go
// to zero together.
void RegrasItensImportacao::mudancaCofins()
{
    db::Query& q = itens();
    if (nfe()) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaPis"), true);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaCofins"), true);
    } else if (tipoTributacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"),
                              textoItem(q, "CofinsPara"), true)
               == 1) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaPis"), false);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaCofins"), false);
    } else {
        campoItem(q, "AliquotaCofins").setAsFloat(0);
        campoItem(q, "AliquotaPis").setAsFloat(0);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaPis"), true);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaCofins"), true);
    }
    // Must stay last: the permission reopens both columns over whatever was decided above, NF-e
    // included. It changes the lock alone, so rates just set to 0 remain 0 until someone types new
    // ones.
    if (motor_.estado.permiteAlterarAliqPISCOFINS) {
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaPis"), false);
        colunaSomenteLeitura.insert(QStringLiteral("AliquotaCofins"), false);
    }
}

void RegrasItensImportacao::escolheCodigoFiscal(int tipo)
{
    // With the automatic entry tax on, the codes are not picked by hand. The abort comes before
    // the search opens.
    if (motor_.estado.vImpostoEntradaAutomatico)
        throw Abort();
    const QString codigo = pesquisaCodigo(tipo);
    if (codigo.isEmpty())
        return;
    // Indexed by TipoPesquisa, from PesquisaCfop (1) to PesquisaPisCofins (4). The empty first
    // entry keeps the positions aligned, and another kind must not be passed, as it has no field
    // here.
    static const char* const kCampos[] = {"", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara"};
    editaItem();
    // The assignment runs the field's checks. If they refuse the code, the exception leaves before
    // postaItem and the row is not posted here.
    campoItem(itens(), kCampos[tipo]).setAsString(codigo);
    postaItem();
}

void RegrasItensImportacao::validaReducaoIcms(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return;
    db::Query& q = itens();
    // A reduction is accepted with ICMS 020 or 070 alone. The comparison is on text, so the
    // leading zero counts: "20" is refused.
    const QString icms = textoItem(q, "IcmsPara").trimmed();
    QString mensagem;
    if (icms.isEmpty())
        mensagem = QStringLiteral("Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!");
    else if (icms != QLatin1String("020") && icms != QLatin1String("070"))
        mensagem = QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!");
    if (mensagem.isEmpty())
        return;
    // For this kind of import the refusal travels as an exception with its text, and the row is
    // left as it was.
    if (multiCte())
        throw Error(mensagem);
    ui::dialogs().error(mensagem);
    editaItem();
    // The reduction is cleared and the focus pointed at the ICMS column before the abort, since
    // nothing after the throw would run.
    campoItem(q, "ReducaoIcms").clear();
    colunaFocada = QStringLiteral("IcmsPara");
    throw Abort();
}

void RegrasItensImportacao::visualizaRegrasImpostos()
{
    db::Query& q = itens();
    // The viewer is supplied from outside, and calling an empty std::function would throw, so
    // without one the request does nothing, as with an empty table.
    if (!q.active() || q.isEmpty() || !mostraRegrasImpostos)
        return;
    mostraRegrasImpostos(campoItem(q, "id_parametro_imp_ent_ICMS").asFloat(), campoItem(q, "id_parametro_imp_ent_IPI").asFloat(),
                         campoItem(q, "id_parametro_imp_ent_PISCOFINS").asFloat());
}

} // namespace kavro::xmlimport
