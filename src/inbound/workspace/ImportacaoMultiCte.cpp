/*
 * Takes one batch row from its stored CT-e text to a saved inbound invoice. importarLinhaMultiCte
 * is the entry: it runs a chain of checks, each ending the run with one message, and only then
 * calls importarMultiCTe, which loads the XML, picks the form by layout version and calls its save
 * handler. The forms learn that they run in a batch from the shared flag vImportacaoMultiCTe,
 * which is raised before the XML is bound and lowered by a scope guard. Refusals, caught
 * exceptions and errors the forms report all go through gravaLogLinhaMultiCte into one column, so
 * the last message written is the one that stays.
 */
#include "inbound/workspace/ImportacaoMultiCte.h"

#include "framework/widgets/FormFactory.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "inbound/workspace/ImportacaoNotaDestinada.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "xmlimport/IImportacaoXml.h"

namespace kavro::inbound {

namespace {

const QString kBaseMultiCte = QStringLiteral("Data_Base");

// The two kinds of row live in separate tables with ids of their own, so the id means nothing
// without complementar(). A missing row gives an empty text, which importarMultiCTe reports as a
// key not found.
QString xmlDaLinha(const LinhaMultiCte& l)
{
    db::Query q(kBaseMultiCte);
    if (l.complementar())
        q.sql() << "SELECT CTE_XML FROM KAVRO_VEN.MULTICTE_COMPLEMENTAR WHERE ID_MULTICTE_COMPLEMENTAR = :id";
    else
        q.sql() << "SELECT CTE_XML FROM KAVRO_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :id";
    q.paramByName("id").setAsFloat(l.id);
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("CTE_XML")).asString();
}

// The refusal of a row addressed to a company that does not share the selected company's CNPJ;
// empty when it may be imported (also when the list knows no MD-e row of its key).
QString recusaEmpresaDaLinha(const LinhaMultiCte& l, double codigoEmpresa)
{
    // Without an MD-e row there is no addressee to compare, so the row is let through before any
    // query runs.
    if (l.idMde.isNull() || !l.idMde.isValid())
        return {};
    db::Query q(kBaseMultiCte);
    // E is the company the MD-e row belongs to, S the one selected on screen. Both joins are
    // inner: when the MD-e row or either company is not found the query is empty, and the test
    // below treats that as no refusal.
    q.sql() << "SELECT M.CODIGO_EMPRESA, E.CGC, S.CGC CGC_SELECIONADA"
            << "  FROM KAVRO_FIS.MDE_CONSULTARETORNO M"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
            << "  JOIN KAVRO_FIS.EMPRESA S ON S.CODIGO_EMPRESA = :empresa"
            << " WHERE M.ID_MDECONSULTARETORNO = :id";
    q.paramByName("empresa").setAsFloat(codigoEmpresa);
    q.paramByName("id").setAsFloat(l.idMde.toDouble());
    q.open();
    // The CNPJ decides, not the company code: a row of company 3 may be imported under company 7
    // when both carry the same CGC. The texts are compared as stored, so a difference in
    // punctuation counts as a different company.
    if (q.eof() || q.fieldByName(QStringLiteral("CGC")).asString() == q.fieldByName(QStringLiteral("CGC_SELECIONADA")).asString())
        return {};
    return QStringLiteral("O CTe ") + l.chave + QStringLiteral(" foi destinado à empresa ")
         + q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString()
         + QStringLiteral(", que não pertence ao CNPJ da empresa selecionada. Selecione a empresa destinatária para importá-lo.");
}

// A template because it only needs the two form generations to share these member names. Company,
// key, species and the batch flag are in place before ExecutaWS runs. The flag is raised here but
// lowered by the guard in importarMultiCTe, so another caller would need a guard of its own.
template <class Form>
void preparaFormulario(Form& f, const LinhaMultiCte& l, const ContextoMultiCte& c, const QString& xml)
{
    f.CodigoEmpresa = c.codigoEmpresa;
    f.UfEmpresa = c.ufEmpresa;
    f.nChaveAcesso = l.chave;
    f.nEspecie = QStringLiteral("CTE");
    inbound::vImportacaoMultiCTe = true;
    f.setXml(xml);
    f.ExecutaWS(QStringLiteral("CTE"));
}

// The issue day serves as entry date too. The category is written with format 'f' and no decimals
// because the default format would turn 1234567 into "1.23457e+06". The exit handler is called by
// hand, since no user leaves the field here.
template <class Form>
void concluiFormulario(Form& f, const LinhaMultiCte& l, double categoria)
{
    f.setDataEmissao(l.emissao.date());
    f.setDataEntrada(l.emissao.date());
    f.setCategoriaEntrada(QString::number(categoria, 'f', 0));
    f.edt_CategoriaEntradaExit(nullptr);
}

void importarMultiCTe(const LinhaMultiCte& l, const ContextoMultiCte& c, const ParametrosMultiCte& p, double categoria)
{
    const QString xml = xmlDaLinha(l);
    if (xml.isEmpty()) {
        gravaLogLinhaMultiCte(l, QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + l.chave + QStringLiteral(" não encontrada!"));
        return;
    }
    QString versao;
    try {
        // The version is compared as text, so only exactly "3.00" or "4.00" passes and "3.0" is
        // refused. The red line goes to the tab's log, while the handler below writes the row's
        // own column.
        versao = verificarVersaoXml(xml, QStringLiteral("CTE"), l.chave, c.logAba);
        if (versao != QLatin1String("4.00") && versao != QLatin1String("3.00")) {
            c.logAba(QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"), CorMensagem::Vermelho);
            throw Abort();
        }
    } catch (const std::exception& e) {
        gravaLogLinhaMultiCte(l, QStringLiteral("Erro ao importar XML: ") + QString::fromUtf8(e.what())
                                     + QStringLiteral(" - Chave de Acesso: ") + l.chave);
        return;
    }
    // during the import the forms' failures go to the row's log, never to a dialog
    ScopedApplicationErrorHandler notifica([l](const std::exception& e) { gravaLogLinhaMultiCte(l, exceptionMessage(e)); });
    // Lowers the batch flag on every way out, exceptions included. The form is created later and
    // therefore destroyed first, while the flag is still up.
    struct Desliga {
        ~Desliga() { inbound::vImportacaoMultiCTe = false; }
    } desliga;
    // No form is ever shown, so the loading steps are called directly: two methods for the third
    // generation, FormShow for the second. concluiFormulario comes after them so that its dates
    // and category are the last set before saving.
    if (versao == QLatin1String("3.00")) {
        auto f = framework::FormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>::create(c.owner);
        preparaFormulario(*f, l, c, xml);
        f->HabilitaDesabilitaImpostoEntradaAutomatico();
        f->CarregaDadosNotaFiscal();
        concluiFormulario(*f, l, categoria);
        // The form receives CONTA from the account's own record, not the account id held in
        // contaContabil. Only this generation is given the account and cost object.
        f->MultiCte_CONTA = p.conta;
        f->MultiCte_OBJETO_CUSTO = p.objetoCusto;
        f->MultiCte_DESCR_CONTA_CONTABIL_MC = p.descricaoConta;
        f->MultiCte_DESCR_OBJETO_CUSTO_MC = p.descricaoObjetoCusto;
        f->B_GravaClick(nullptr);
    } else {
        auto f = framework::FormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V2_Novo>::create(c.owner);
        preparaFormulario(*f, l, c, xml);
        f->FormShow(nullptr);
        concluiFormulario(*f, l, categoria);
        f->B_GravaClick(nullptr);
    }
}

} // namespace

// Reads a single row, the first by ORDEM, which is 0 for the company's own parameters and 1 for
// those of a company it is a branch of. The choice is by whole row: an own row with category 0 is
// not completed from the other one. "ORDER BY 9" points at ORDEM by position, so a column added
// before it must change that number. The outer joins keep the row when no account or cost object
// is set.
ParametrosMultiCte lerParametrosMultiCte(double codigoEmpresa)
{
    db::Query q(kBaseMultiCte);
    q.sql() << "SELECT COALESCE(P.MULTICTE_CATEGORIA, 0) MULTICTE_CATEGORIA,"
            << "       COALESCE(P.MULTICTE_COMP_CATEGORIA, 0) MULTICTE_COMP_CATEGORIA,"
            << "       COALESCE(P.MULTICTE_CONTA_CONTABIL, 0) MULTICTE_CONTA_CONTABIL,"
            << "       COALESCE(P.MULTICTE_OBJETO_CUSTO, 0) MULTICTE_OBJETO_CUSTO,"
            << "       CC.DESCRICAO DESCR_CONTA_CONTABIL_MC, COALESCE(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO, CC.CONTA,"
            << "       OC.DESCRICAO DESCR_OBJETO_CUSTO_MC,"
            << "       CASE WHEN P.CODIGO_EMPRESA = :empresa THEN 0 ELSE 1 END ORDEM"
            << "  FROM KAVRO_VEN.PARAMETROS P"
            << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = P.MULTICTE_CONTA_CONTABIL"
            << "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = P.MULTICTE_OBJETO_CUSTO"
            << " WHERE P.CODIGO_EMPRESA = :empresa"
            << "    OR P.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa)"
            << " ORDER BY 9";
    q.paramByName("empresa").setAsFloat(codigoEmpresa);
    q.open();
    ParametrosMultiCte p;
    if (q.eof())
        return p;
    p.categoria = q.fieldByName(QStringLiteral("MULTICTE_CATEGORIA")).asFloat();
    p.categoriaComplementar = q.fieldByName(QStringLiteral("MULTICTE_COMP_CATEGORIA")).asFloat();
    p.contaContabil = q.fieldByName(QStringLiteral("MULTICTE_CONTA_CONTABIL")).asFloat();
    p.objetoCusto = q.fieldByName(QStringLiteral("MULTICTE_OBJETO_CUSTO")).asFloat();
    p.possuiCentroCusto = q.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asInteger();
    p.conta = q.fieldByName(QStringLiteral("CONTA")).asFloat();
    p.descricaoConta = q.fieldByName(QStringLiteral("DESCR_CONTA_CONTABIL_MC")).asString();
    p.descricaoObjetoCusto = q.fieldByName(QStringLiteral("DESCR_OBJETO_CUSTO_MC")).asString();
    return p;
}

// Stops at the first gap found. The cost object is required only when the account works with cost
// centres: account 10 with possuiCentroCusto 0 and objetoCusto 0 passes, the same with
// possuiCentroCusto 1 is refused.
QString recusaConfiguracaoMultiCte(const ParametrosMultiCte& p, double categoria)
{
    if (categoria == 0)
        return QStringLiteral("Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\r"
                              "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".");
    if (p.contaContabil == 0)
        return QStringLiteral("Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\r"
                              "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> "
                              "\"Conta Contábil\".");
    if (p.possuiCentroCusto == 1 && p.objetoCusto == 0)
        return QStringLiteral("Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\r"
                              "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> "
                              "\"Objeto de Custo\".");
    return {};
}

// Each call replaces the previous text. Of a 4500-character message the first 4000 are kept.
void gravaLogLinhaMultiCte(const LinhaMultiCte& l, const QString& mensagem)
{
    db::Query q(kBaseMultiCte);
    if (l.complementar())
        q.sql() << "UPDATE KAVRO_VEN.MULTICTE_COMPLEMENTAR " << "   SET CTE_LOG_ERROS = :CTE_LOG_ERROS "
                << " WHERE ID_MULTICTE_COMPLEMENTAR = :ID ";
    else
        q.sql() << "UPDATE KAVRO_VEN.ITEM_MULTICTE " << "   SET CTE_LOG_ERROS = :CTE_LOG_ERROS " << " WHERE ID_ITEM_MULTICTE = :ID ";
    q.paramByName("CTE_LOG_ERROS").setAsString(mensagem.left(4000));
    q.paramByName("ID").setAsFloat(l.id);
    q.execSql();
}

void importarLinhaMultiCte(const LinhaMultiCte& l, const ContextoMultiCte& c)
{
    try {
        // Cleared before any check, so a message from an earlier attempt cannot be taken for the
        // result of this one.
        gravaLogLinhaMultiCte(l, QString());
        if (!ImpostoEntradaAutomaticoAtivo()) {
            gravaLogLinhaMultiCte(l, QStringLiteral("É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte"));
            return;
        }
        // Only the days are compared: with the rules starting on the 10th, a CT-e issued at any
        // hour of the 10th passes and one of the 9th is refused.
        const QDate inicio = InicioImpostoEntradaAutomatico().toDateTime().date();
        if (l.emissao.date() < inicio) {
            gravaLogLinhaMultiCte(l, QStringLiteral("Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático"));
            return;
        }
        const ParametrosMultiCte p = lerParametrosMultiCte(c.codigoEmpresa);
        // Complementary rows have their own category, but share the account and cost object with
        // the ordinary ones.
        const double categoria = l.complementar() ? p.categoriaComplementar : p.categoria;
        const QString configuracao = recusaConfiguracaoMultiCte(p, categoria);
        if (!configuracao.isEmpty()) {
            gravaLogLinhaMultiCte(l, configuracao);
            return;
        }
        const QString outraEmpresa = recusaEmpresaDaLinha(l, c.codigoEmpresa);
        if (!outraEmpresa.isEmpty()) {
            gravaLogLinhaMultiCte(l, outraEmpresa);
            return;
        }
        if (c.mostraAguarde)
            c.mostraAguarde();
        // Built after the notice is shown, so a refused row never touches it. On an exception the
        // guard runs before the handlers below, so the notice is gone by the time the error is
        // logged.
        struct Esconde {
            const ContextoMultiCte& c;
            ~Esconde()
            {
                if (c.escondeAguarde)
                    c.escondeAguarde();
            }
        } esconde{c};
        importarMultiCTe(l, c, p, categoria);
    } catch (const Abort& e) {
        // An Abort is logged with its own text, other exceptions through exceptionMessage; either
        // replaces what the forms' handler may have written before.
        gravaLogLinhaMultiCte(l, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        gravaLogLinhaMultiCte(l, exceptionMessage(e));
    }
}

} // namespace kavro::inbound
