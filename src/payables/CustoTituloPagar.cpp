/*
 * Prepares, checks and totals the cost shares that distribute a payable title over empenhos and
 * cost objects. montaCustoTituloPagar and montaTotalCusto give the two queries their SQL,
 * novoCustoTitulo fills a fresh share from the total, and verificaCustoTitulo judges a share
 * against a TituloCusto, the copy of the title's fields taken by tituloCusto. A refusal shows a
 * dialog and throws Abort, so a check that returns normally has accepted the share. Totals are
 * summed from the stored table rows, so shares still waiting in the cached dataset are not in
 * them. Under the unified chart of accounts the empenho column carries an account number, which is
 * why many queries exist in two forms.
 */
#include "payables/CustoTituloPagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_ContasCusto.h"
#include "core/U_KAVRO_DistribuicaoCusto.h"
#include "core/U_KAVRO_Financeiro.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::payables {

namespace {

const QString kMascaraCusto = QStringLiteral("##,###,##0.00");

enum class TipoRecusaCusto { Aviso, Erro, Informacao };

// Shows the text in the dialog of the given kind and then throws Abort. Callers rely on it never
// returning: they put no else or return after a refusal, so code following it would run on
// rejected data if the throw were removed.
[[noreturn]] void recusaCustoTitulo(TipoRecusaCusto tipo, const QString& texto)
{
    switch (tipo) {
    case TipoRecusaCusto::Aviso: ui::dialogs().warning(texto); break;
    case TipoRecusaCusto::Erro: ui::dialogs().error(texto); break;
    case TipoRecusaCusto::Informacao: ui::dialogs().information(texto); break;
    }
    throw Abort();
}

// Reads a numeric column of the current row. A missing column and a null both give 0, so the
// caller cannot tell them from a stored zero.
double numeroCustoTitulo(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QLatin1String(campo));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Opens a query whose parameters are already bound and returns its first column as a count, or 0
// when there is no row.
int contaCustoTitulo(db::Query& q)
{
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Sets just the parameters the SQL really has. The two chart variants name different ones (the
// unified texts have no :empresa, for example), so findParam is used to pass over the absent ones.
void vinculaCustoTitulo(db::Query& q, double empenho, double objeto, double empresa)
{
    if (db::Param* p = q.findParam(QStringLiteral("Empenho")))
        p->setAsFloat(empenho);
    if (db::Param* p = q.findParam(QStringLiteral("objeto")))
        p->setAsFloat(objeto);
    if (db::Param* p = q.findParam(QStringLiteral("empresa")))
        p->setAsFloat(empresa);
}

// The user's object of the share: assigned to the user and, outside the unified chart, tied to the
// empenho for the company; under the unified chart active, linked to an account, under the NVL
// condition on the share's empenho.
int objetoDoUsuarioCusto(bool unificado, double objeto, double empenho, double empresa)
{
    db::Query q;
    if (!unificado) {
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_GER.OBJETO_CUSTO O"
                << " WHERE O.CODIGO_OBJETO_CUSTO = :objeto"
                << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                << "                                   JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
                << "                                  WHERE F.USERNAME = USER)"
                << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.EMPENHO_CONTA EC"
                << "                                  WHERE EC.CODIGO_EMPENHO = :Empenho AND EC.CODIGO_EMPRESA = :empresa)";
    } else {
        // The inner join on CONTA_CONTABIL cancels the left join before it, so an object without a
        // linked account is not counted. An account whose number matches no empenho leaves EM
        // null, and nvl then puts :Empenho on both sides, so that row does count.
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
                << "  JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"
                << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = CO.ID_CONTA_CONTABIL"
                << "  LEFT JOIN KAVRO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = CC.CONTA"
                << " WHERE F.USERNAME = USER AND O.CODIGO_OBJETO_CUSTO = :objeto"
                << "   AND nvl(EM.Codigo_Empenho,:Empenho) = :Empenho";
    }
    vinculaCustoTitulo(q, empenho, objeto, empresa);
    return contaCustoTitulo(q);
}

// The empenho allowed to the user (step 1).
int empenhoDoUsuarioCusto(bool unificado, double empenho, double empresa)
{
    // The query counts joined rows, so one empenho may count several times; the caller looks only
    // at whether the result is 0.
    db::Query q;
    if (!unificado) {
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
                << "  JOIN KAVRO_GER.EMPENHO_CONTA EC ON EC.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO"
                << "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                << " WHERE F.USERNAME = USER AND EC.CODIGO_EMPRESA = :empresa AND EC.CODIGO_EMPENHO = :Empenho";
    } else {
        // Here both account joins are left joins, unlike in objetoDoUsuarioCusto. An active object
        // of the user with no account, or whose account matches no empenho, leaves EM null, and
        // nvl makes it count for whichever empenho is asked.
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
                << "  JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"
                << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = CO.ID_CONTA_CONTABIL"
                << "  LEFT JOIN KAVRO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = CC.CONTA"
                << " WHERE F.USERNAME = USER"
                << "   AND nvl(EM.Codigo_Empenho,:Empenho) = :Empenho";
    }
    // The 0 stands in for the object, which neither text names, so it is never bound.
    vinculaCustoTitulo(q, empenho, 0, empresa);
    return contaCustoTitulo(q);
}

// The empenho and the object belong together (step 3; an empty object is object 0).
bool empenhoDoObjetoCusto(bool unificado, double empenho, double objeto, double empresa)
{
    db::Query q;
    // The classic chart looks for the pair in EMPENHO_CONTA and also wants the empenho active and
    // of financial type 1. The unified chart compares the account number CONTA directly with the
    // share's empenho code and does not look at the company.
    if (!unificado)
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_GER.EMPENHO_CONTA EC"
                << "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                << " WHERE EC.CODIGO_EMPENHO = :Empenho AND EC.CODIGO_EMPRESA = :empresa AND EC.CODIGO_OBJETO_CUSTO = :objeto"
                << "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1";
    else
        q.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = CO.ID_CONTA_CONTABIL"
                << " WHERE CO.CODIGO_OBJETO_CUSTO = :objeto AND CC.CONTA = :Empenho";
    vinculaCustoTitulo(q, empenho, objeto, empresa);
    return contaCustoTitulo(q) > 0;
}

// The minimum term of the due date for a share of the empenho (step 6).
int prazoMinimoCusto(const TituloCusto& t, double empenho)
{
    // Two sources, the later one winning: the company parameter first, then the lowest value
    // configured for this empenho. With 10 for the company and 3 for the empenho the result is 3;
    // with 0 for the empenho it is 0, which switches the check off; with no empenho value it stays
    // 10.
    db::Query p;
    p.sql() << "SELECT /*PRG #4044*/ DIAS_MINIMO_VENCIMENTO FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa";
    p.paramByName(QStringLiteral("empresa")).setAsFloat(t.empresaLocal);
    p.open();
    int minimo = 0;
    // The company's term counts only while the title has no settlement date. A settled title
    // starts from 0 and can still get a term from the empenho's parameter below.
    if (!p.isEmpty() && !t.baixa.isValid())
        minimo = p.field(0).asInteger();
    db::Query e;
    // The company is taken from the stored title row, not from TituloCusto, so a title that is not
    // yet in TITULO_PAGAR finds no empenho term.
    e.sql() << "SELECT /*PRG #4044*/ MIN(PE.DIAS_MINIMO_VENCIMENTO) DIAS FROM KAVRO_FIN.PARAMETROS_EMPENHO PE"
            << "  JOIN KAVRO_FIN.PARAMETROS P ON P.ID_PARAMETRO = PE.ID_PARAMETRO"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo AND PE.CODIGO_EMPENHO = :empenho";
    e.paramByName(QStringLiteral("titulo")).setAsFloat(t.titulo);
    e.paramByName(QStringLiteral("empenho")).setAsFloat(empenho);
    e.open();
    // MIN without GROUP BY returns one row even when nothing matches, with a null in it, so the
    // null test is what detects a missing configuration. A negative value is ignored and the
    // company's term stays.
    if (!e.isEmpty() && !e.field(0).isNull() && e.field(0).asFloat() >= 0)
        minimo = e.field(0).asInteger();
    return minimo;
}

// The days from the issue to the due date, 0 without a parameter row of the collection place.
int diasPrazoCusto(const TituloCusto& t)
{
    // Missing dates give 0 as well, which verificaCustoTitulo treats as shorter than a positive
    // minimum. A due date before the issue gives a negative number.
    db::Query p;
    p.sql() << "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa";
    p.paramByName(QStringLiteral("empresa")).setAsFloat(t.empresaLocal);
    if (contaCustoTitulo(p) == 0 || !t.emissao.isValid() || !t.vencimento.isValid())
        return 0;
    return int(t.emissao.daysTo(t.vencimento));
}

// Compares the current value with the one before editing, as numbers. Nullness is compared
// separately, so going from empty to 0, or back, counts as a change.
bool mudouCusto(db::Query& custo, const char* campo)
{
    const db::Field& f = custo.fieldByName(QLatin1String(campo));
    return db::convert::toFloat(f.value()) != db::convert::toFloat(f.oldValue()) || f.isNull() != f.oldValue().isNull();
}

// Shared by verificaCustoTitulo and verificaExclusaoCustoTitulo, so saving and deleting a locked
// share are refused with the same words.
const QString kTravaNotaCusto = QStringLiteral(
    "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, é necessário ajustar a "
    "Distribuição Financeira da Nota!");

} // namespace

// Sets up the editable share query with its insert, update and delete statements. The query
// receives the address of upd, so upd must stay alive for as long as q may apply updates.
void montaCustoTituloPagar(db::Query& q, db::UpdateSQL& upd)
{
    q.setObjectName(QStringLiteral("Q_Custo_Titulo_Pagar"));
    q.sql().clear();
    // The empenho is an inner join, so a share whose empenho row is gone is not listed, while a
    // missing object or history only leaves its columns null. The casts to INTEGER drop decimals,
    // giving texts such as (3101) Energia.
    q.sql() << "SELECT /*PRG #4044*/ C.CODIGO_OBJETO_CUSTO,"
            << "       CASE WHEN O.CODIGO_OBJETO_CUSTO IS NULL THEN NULL"
            << "            ELSE '(' || CAST(CAST(O.CODIGO_OBJETO_CUSTO AS INTEGER) AS VARCHAR(20)) || ') ' || TRIM(COALESCE(O.DESCRICAO, '')) END"
            << "         DESCRICAO_OBJETO_CUSTO,"
            << "       C.CODIGO_EMPENHO,"
            << "       '(' || CAST(CAST(E.CODIGO_EMPENHO AS INTEGER) AS VARCHAR(20)) || ') ' || TRIM(COALESCE(E.DESCRICAO, '')) DESCRICAO_EMPENHO,"
            << "       C.VALOR, H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO, C.OBSERVACAO,"
            << "       C.ID_CUSTO_TITULO_PAGAR, C.SEQUENCIAL_TITULO_PAGAR, C.ORIGEM, C.ID_HISTORICO"
            << "  FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C"
            << "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO"
            << "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"
            << "  LEFT JOIN KAVRO_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO"
            << " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
            << " ORDER BY C.CODIGO_OBJETO_CUSTO, C.ID_CUSTO_TITULO_PAGAR";
    // Only columns of the share table are written; the descriptions and CODIGO_HISTORICO come from
    // joins, and ORIGEM is read but not saved here. An empty amount is stored as 0, so the sums
    // never meet a null from this form.
    upd.insertSQL() = QStringList{
        "INSERT /*PRG #4044*/ INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR,",
        "       ID_CUSTO_TITULO_PAGAR, OBSERVACAO, ID_HISTORICO)",
        " VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, COALESCE(:VALOR, 0), :ID_CUSTO_TITULO_PAGAR,",
        "       :OBSERVACAO, :ID_HISTORICO)"};
    // The row is found by the key's value before editing, the OLD_ parameter, as in the delete
    // statement below.
    upd.modifySQL() = QStringList{
        "UPDATE /*PRG #4044*/ KAVRO_FIN.CUSTO_TITULO_PAGAR SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,",
        "       CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = COALESCE(:VALOR, 0),",
        "       OBSERVACAO = :OBSERVACAO, ID_HISTORICO = :ID_HISTORICO",
        " WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"};
    upd.deleteSQL() = QStringList{"DELETE /*PRG #4044*/ FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"};
    q.setUpdateObject(&upd);
    // With cached updates a posted share stays in the dataset until the updates are applied, so
    // montaTotalCusto's query does not count it before then.
    q.setCachedUpdates(true);
}

// The joined rows repeat the title's amount, so MAX takes it once: a title of 100 with shares of
// 30 and 20 gives 50 distributed and 50 to distribute. Because of the GROUP BY, a title without
// shares returns no row at all rather than zeros, and callers must handle that case.
void montaTotalCusto(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_Total_Custo"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ C.SEQUENCIAL_TITULO_PAGAR, SUM(C.VALOR) VALOR_DISTRIBUIDO, MAX(T.VALOR) - SUM(C.VALOR) A_DISTRIBUIR"
            << "  FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C"
            << "  JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR"
            << " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
            << " GROUP BY C.SEQUENCIAL_TITULO_PAGAR";
}

// Needs montaTotalCusto to have run, since that SQL brings the parameter. The query is closed
// first so that the new title takes effect and shares stored since the last opening are counted.
void abreTotalCusto(db::Query& q, double titulo, const QString& mascara)
{
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
    q.open();
    for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        if (db::Field* f = q.findField(QLatin1String(c)))
            f->displayFormat = mascara;
}

// Sets captions, mask and visibility on the fields of the share query. Columns that are not there
// are passed over, so it raises nothing when the fields do not exist yet, but then formats nothing
// either.
void formataCustoTitulo(db::Query& q, int planoContasUnificado)
{
    if (db::Field* f = q.findField(QStringLiteral("VALOR")))
        f->displayFormat = kMascaraCusto;
    struct Coluna {
        const char* campo;
        const char* legenda;
    };
    // Only the caption of CODIGO_EMPENHO depends on the chart; the column itself is the same and
    // holds an account number under the unified one.
    for (const Coluna& c : {Coluna{"CODIGO_OBJETO_CUSTO", "Cód."}, Coluna{"DESCRICAO_OBJETO_CUSTO", "Objeto Custo"},
                            Coluna{"CODIGO_EMPENHO", planoContasUnificado == 1 ? "Conta Contábil" : "Empenho"},
                            Coluna{"DESCRICAO_EMPENHO", "Descrição"}, Coluna{"VALOR", "Valor"}, Coluna{"CODIGO_HISTORICO", "Histórico"},
                            Coluna{"DESCRICAO_HISTORICO", "Descrição Histórico"}, Coluna{"OBSERVACAO", "Observação"}})
        if (db::Field* f = q.findField(QLatin1String(c.campo)))
            f->displayLabel = QString::fromUtf8(c.legenda);
    // These fields are hidden but must stay in the select, because the update statements take the
    // keys and ID_HISTORICO from them.
    for (const char* c : {"ID_CUSTO_TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "ORIGEM", "ID_HISTORICO"})
        if (db::Field* f = q.findField(QLatin1String(c)))
            f->visible = false;
}

// Fills a share that the caller has already put in insert or edit state. The amount offered is
// what the stored shares leave of the title: 100 with 30 and 20 stored offers 50. An
// overdistributed title offers a negative amount, for instance -20 when 120 of 100 is stored.
void novoCustoTitulo(db::Query& custo, db::Query& totais, double titulo, double valorTitulo, const QString& mascara)
{
    custo.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")));
    custo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
    abreTotalCusto(totais, titulo, mascara);
    // valorTitulo is used only while no share is stored. Once there is one, the remainder is
    // worked out from the amount in TITULO_PAGAR, so an unsaved change of the title's amount has
    // no effect on it.
    custo.fieldByName(QStringLiteral("VALOR"))
        .setAsFloat(totais.isEmpty() ? valorTitulo : totais.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat());
}

// Uses totais as it stands, so the caller must have refreshed it with abreTotalCusto. An empty
// string means there is nothing to warn about, which includes a title distributed beyond its
// amount.
QString avisoFaltaDistribuir(db::Query& totais, double valorTitulo)
{
    const double falta = totais.isEmpty() ? valorTitulo : totais.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat();
    // The test goes through emCentavos rather than the raw difference, since sums of doubles can
    // leave a tiny remainder.
    if (!(emCentavos(falta) > 0))
        return {};
    // Fifteen significant digits hide binary noise and leave out trailing zeros and thousands
    // separators: 50.5 appears as 50,5 and 1200 as 1200.
    return QStringLiteral("Atenção! Faltam ") + QString::number(falta, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','))
           + QStringLiteral(" a serem distribuídos na apuração dos custos!!!");
}

// Asks a chain of questions, each either ending the check or passing to the next. A refusal leaves
// through Abort, so the result is true whenever the function returns; the action only chooses the
// verb in the message.
bool verificaPermissaoDistribuicao(AcaoDistribuicao acao, const QString& situacaoAprovacao, const QString& origemTitulo)
{
    const QString palavra = acao == AcaoDistribuicao::Adicionar ? QStringLiteral("adicionar")
                            : acao == AcaoDistribuicao::Alterar ? QStringLiteral("alterar")
                                                                : QStringLiteral("excluir");
    // This right is required for adding and altering too, not just for deleting, and it is tested
    // before the approval rules, so no title state gets round it.
    if (db::convert::toFloat(core::permissaoFuncionario("PERMITE_EXCLUIR_DISTRIB_FIN")) == 0)
        recusaCustoTitulo(TipoRecusaCusto::Informacao,
                          QStringLiteral("Usuário não possui permissão para ") + palavra + QStringLiteral(" a Distribuição Financeira !"));
    // From here on only approved titles are restricted: the configuration must be 1, the state A
    // or V, and the origin other than P. Otherwise the first right alone is enough.
    if (db::convert::toFloat(core::valorConfiguracao("APROVACAO_PAGAMENTO")) != 1)
        return true;
    if (situacaoAprovacao != QLatin1String("A") && situacaoAprovacao != QLatin1String("V"))
        return true;
    if (origemTitulo == QLatin1String("P"))
        return true;
    // An unset right permits the change; only an explicit 0 refuses it.
    const QVariant alterar = core::permissaoFuncionario("ALTERAR_DISTRIBUICAO");
    if (!alterar.isNull() && db::convert::toFloat(alterar) == 0)
        recusaCustoTitulo(TipoRecusaCusto::Informacao, QStringLiteral("Usuário não possui permissão para ") + palavra
                                                           + QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
    return true;
}

ContaCustoTitulo::ContaCustoTitulo() : conta_(QStringLiteral("Data_Base"))
{
    conta_.setObjectName(QStringLiteral("Q_ContaContabil"));
    conta_.sql() = core::sqlContaContabil();
}

int ContaCustoTitulo::possuiObjetoCusto() const { return int(numero("POSSUI_OBJETO_CUSTO")); }

// Gives 0 while no account has been loaded or when the account was not found, so
// POSSUI_OBJETO_CUSTO and the other flags then read as not set.
double ContaCustoTitulo::numero(const char* coluna) const
{
    return conta_.active() && !conta_.isEmpty() ? numeroCustoTitulo(conta_, coluna) : 0;
}

// Loads the account of the empenho, brings the share's cost object into line with it, and tells
// the caller whether the object is fixed, free or not applicable. The members empresa and custo
// must be set beforehand; without custo the answer is still given but nothing is written.
ContaCustoTitulo::Objeto ContaCustoTitulo::estado(double codigo_empenho)
{
    conta_.close();
    conta_.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    conta_.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    conta_.open();
    // The object fields below can only be written in edit mode, so a share that is merely being
    // browsed is put into edit, even when the outcome turns out to be Livre and nothing is
    // written.
    if (custo && custo->active() && !custo->editing())
        custo->edit();
    switch (core::estadoObjetoCusto(int(numero("POSSUI_CENTRO_CUSTO")), possuiObjetoCusto())) {
    case core::EstadoObjetoCusto::PreencheTrava:
        // The account dictates the object, so code and description are copied together and
        // anything the user had chosen is overwritten.
        if (custo && custo->editing()) {
            custo->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(conta_.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
            custo->fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(conta_.fieldByName(QStringLiteral("DESCRICAO")).value());
        }
        return Objeto::Fixo;
    case core::EstadoObjetoCusto::Libera: return Objeto::Livre;
    case core::EstadoObjetoCusto::LimpaTrava: break;
    }
    // The account takes no object, so one left over from a previously chosen account is removed;
    // otherwise it would be saved with the share.
    if (custo && custo->editing()) {
        custo->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
        custo->fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).clear();
    }
    return Objeto::Nenhum;
}

// Copies the fields the checks need, so they do not depend on the title dataset staying on this
// row. A column absent from the query is treated like an empty one.
TituloCusto tituloCusto(db::Query& titulo, int planoContasUnificado)
{
    TituloCusto t;
    const auto campo = [&titulo](const char* c) -> QVariant {
        const db::Field* f = titulo.findField(QLatin1String(c));
        return f ? f->value() : QVariant();
    };
    t.titulo = db::convert::toFloat(campo("SEQUENCIAL_TITULO_PAGAR"));
    t.empresa = db::convert::toFloat(campo("CODIGO_EMPRESA"));
    t.empresaLocal = db::convert::toFloat(campo("CODIGO_EMPRESA_LOCAL"));
    t.fornecedor = db::convert::toFloat(campo("CODIGO_FORNECEDOR"));
    t.numeroTitulo = db::convert::toString(campo("NUMERO_TITULO"));
    t.origem = db::convert::toString(campo("ORIGEM"));
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    // An invoice number of 0 counts as no invoice. notaEntrada then stays null, and
    // travaNotaCustoTitulo needs only the null test.
    if (!nota.isNull() && db::convert::toFloat(nota) != 0)
        t.notaEntrada = nota;
    t.emissao = db::convert::toDate(campo("DATA_EMISSAO"));
    t.vencimento = db::convert::toDate(campo("DATA_VENCIMENTO"));
    t.baixa = db::convert::toDate(campo("DATA_BAIXA"));
    t.planoContasUnificado = planoContasUnificado;
    return t;
}

// The lock holds when the title and its invoice both have origin M and the invoice entered on or
// after the configured start. With a start on the 10th, an invoice entered on the 10th locks the
// title's shares and one entered on the 9th does not. Without a configured start nothing is
// locked.
bool travaNotaCustoTitulo(const TituloCusto& t)
{
    if (t.notaEntrada.isNull() || t.origem != QLatin1String("M"))
        return false;
    const QDate inicio = db::convert::toDate(core::valorConfiguracao("Data_Sistema_Custo_NE"));
    if (!inicio.isValid())
        return false;
    db::Query n;
    n.sql() << "SELECT /*PRG #4044*/ ORIGEM, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :nota";
    n.paramByName(QStringLiteral("nota")).setValue(t.notaEntrada);
    n.open();
    if (n.isEmpty() || n.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("M"))
        return false;
    const QDate entrada = n.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate();
    return entrada.isValid() && inicio <= entrada;
}

// Runs the checks in order and stops at the first refusal. The share must be in insert or edit
// state, because steps 7 and 9 also write to it: step 7 may clear the object and step 9 sets the
// history's key.
void verificaCustoTitulo(db::Query& custo, const TituloCusto& t, IContaCustoTitulo& conta)
{
    const db::Field& empenhoCampo = custo.fieldByName(QStringLiteral("CODIGO_EMPENHO"));
    db::Field& objetoCampo = custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    const double empenho = empenhoCampo.asFloat();
    const bool unificado = t.planoContasUnificado == 1;
    // METODO_C skips the user checks of steps 1 and 2. Step 4 does not look at it, so an object
    // that is filled in is still checked against the user there.
    const bool metodoC = core::valorConfiguracao("calculo_faturamento").toString() == QLatin1String("METODO_C");
    // Reads the account that conta has loaded at that moment, which in steps 1 to 4 is whatever
    // was loaded before this call; step 7 is the first to ask for a reload. With no account loaded
    // it gives 0, and the unified chart's refusals that need more than 1 do not happen.
    const auto possui = [&conta] {
        db::Query& q = conta.Q_ContaContabil();
        return q.active() && !q.isEmpty() ? numeroCustoTitulo(q, "POSSUI_OBJETO_CUSTO") : 0.0;
    };
    // 1. the empenho allowed to the user
    if (!metodoC && empenhoDoUsuarioCusto(unificado, empenho, t.empresa) == 0) {
        if (!unificado)
            recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"));
        // Under the unified chart a failed lookup refuses only when the account's
        // POSSUI_OBJETO_CUSTO is above 1; with 0 or 1 the share goes on to the next step. Steps 2,
        // 3 and 4 follow the same pattern.
        if (possui() > 1)
            recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"));
    }
    // 2. the object allowed to the user
    const bool comObjeto = !objetoCampo.isNull();
    // Each call queries the database again with the object the field holds at that time.
    const auto objetoDoUsuario = [&] { return objetoDoUsuarioCusto(unificado, objetoCampo.asFloat(), empenho, t.empresa) > 0; };
    if (!metodoC && comObjeto && !objetoDoUsuario()) {
        if (!unificado)
            recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"));
        if (possui() > 1)
            recusaCustoTitulo(TipoRecusaCusto::Aviso,
                              QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, "
                                             "verifique no Plano de Contas Unificado, aba Objeto Custo!"));
    }
    // 3. empenho and object together
    if (!empenhoDoObjetoCusto(unificado, empenho, comObjeto ? objetoCampo.asFloat() : 0, t.empresa)) {
        if (!unificado)
            recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"));
        if (possui() > 1)
            recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"));
    }
    // 4. the object assigned to the user
    if (comObjeto && !objetoDoUsuario() && (!unificado || possui() > 1))
        recusaCustoTitulo(TipoRecusaCusto::Aviso, QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
    // 5. the empenho's group
    if (!core::empenhoGrupoDespesa(empenho))
        recusaCustoTitulo(TipoRecusaCusto::Erro,
                          QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"));
    // 6. the minimum term of the due date, unless released
    const int minimo = prazoMinimoCusto(t, empenho);
    // A term equal to the minimum passes: with a minimum of 10, 10 days are accepted and 9 are
    // not. The release is looked up last, only for a term that is too short, and a result of 0
    // means there is none.
    if (minimo > 0 && diasPrazoCusto(t) < minimo
        && core::verificaLiberacaoVencimento(t.numeroTitulo, core::usuarioAtual().trimmed().toUpper(), t.empresa, t.fornecedor,
                                             t.vencimento)
               == 0)
        recusaCustoTitulo(TipoRecusaCusto::Informacao,
                          QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(minimo) + QStringLiteral(" dias!"));
    // 7. the unified chart's account of the share dialog
    if (conta.planoContasUnificado() == 1) {
        // Must come before the account is read, so that the checks below use the account of this
        // share and not an earlier one. The step goes by the dialog's own chart setting, while
        // steps 1 to 4 go by the one in TituloCusto.
        conta.verifica_conta_contabil(empenho);
        db::Query& cc = conta.Q_ContaContabil();
        const auto valor = [&cc](const char* c) { return cc.active() && !cc.isEmpty() ? numeroCustoTitulo(cc, c) : 0.0; };
        // The threshold here is 1, not above 1 as in the earlier steps, so an account with a
        // single object is also checked. An empty object is looked up by its numeric value like
        // any other.
        if (valor("POSSUI_OBJETO_CUSTO") >= 1 && !core::objetoCustoDaConta(objetoCampo.asFloat(), valor("CODIGO_CONTA_CONTABIL")))
            recusaCustoTitulo(TipoRecusaCusto::Erro,
                              QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
        // An object on an account without cost centre is dropped silently instead of refused. The
        // flag also reads 0 when no account row was found, so the object is cleared in that case
        // too.
        if (valor("POSSUI_CENTRO_CUSTO") == 0 && !objetoCampo.isNull()) {
            objetoCampo.clear();
            if (db::Field* d = custo.findField(QStringLiteral("DESCRICAO_OBJETO_CUSTO")))
                d->clear();
        }
        if (!empenhoCampo.isNull() && !core::leEmpenhoCusto(true, empenho, t.empresa).encontrado)
            recusaCustoTitulo(TipoRecusaCusto::Erro,
                              QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no "
                                             "cadastro de Plano de Contas! "));
    }
    // 8. the invoice lock: amount, note and history only
    if ((custo.state() == db::DatasetState::Insert || mudouCusto(custo, "CODIGO_EMPENHO") || mudouCusto(custo, "CODIGO_OBJETO_CUSTO"))
        && travaNotaCustoTitulo(t))
        recusaCustoTitulo(TipoRecusaCusto::Erro, kTravaNotaCusto);
    // 9. the history's key
    if (db::Field* codigo = custo.findField(QStringLiteral("CODIGO_HISTORICO"))) {
        // The user types the history's code, but the share stores its key. The variant stays null
        // when the code is empty, so erasing the code also removes the stored link.
        QVariant id;
        if (!codigo->isNull())
            id = core::buscaCampo("KAVRO_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", "", codigo->asFloat());
        custo.fieldByName(QStringLiteral("ID_HISTORICO")).setValue(id);
    }
}

// Deletion is stopped only by the invoice lock here; the user's rights are the matter of
// verificaPermissaoDistribuicao.
void verificaExclusaoCustoTitulo(const TituloCusto& t)
{
    if (travaNotaCustoTitulo(t))
        recusaCustoTitulo(TipoRecusaCusto::Erro, kTravaNotaCusto);
}

// Says whether the shares should be generated again from the invoice: when there are none yet, or
// when the title's amount changed. Existing shares with an unchanged amount are kept. Unlike
// travaNotaCustoTitulo, it compares the start date with the issue date passed in, not with the
// invoice's entry date.
bool regeneraCustoNota(const QVariant& notaEntrada, bool temCustos, bool valorAlterado, const QDate& emissao)
{
    if (notaEntrada.isNull() || db::convert::toFloat(notaEntrada) == 0 || (temCustos && !valorAlterado))
        return false;
    const QDate inicio = db::convert::toDate(core::valorConfiguracao("Data_Sistema_Custo_NE"));
    return inicio.isValid() && emissao.isValid() && inicio <= emissao;
}

// The block commits by itself, so pending work of the same database session is committed with it
// and the caller cannot roll the generated shares back.
void geraCustoNota(double notaEntrada, double titulo, const QDate& vencimento)
{
    db::Query b;
    b.sql() << "BEGIN"
            << "  KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_PAGAR, :DATA_VENCIMENTO);"
            << "  COMMIT;"
            << "END;";
    b.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(notaEntrada);
    b.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(titulo);
    b.paramByName(QStringLiteral("DATA_VENCIMENTO")).setAsDate(vencimento);
    b.execSql();
}

// Returns the message when the stored shares do not add up to the title's amount, and nothing when
// there is no objection; showing it or stopping is left to the caller. It applies only while
// editing, to a nonzero amount and a title kind whose configuration flag is 1. Shares still in the
// cache must be applied first, since the sum comes from the table.
std::optional<QString> verificaRateio(bool editando, double titulo, double valor, const QString& codigoEspecie)
{
    if (!editando || valor == 0)
        return std::nullopt;
    db::Query e;
    e.sql() << "SELECT /*PRG #4044*/ OBRIGATORIO_RATEIO_CUSTO_PAGAR FROM KAVRO_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :especie";
    e.paramByName(QStringLiteral("especie")).setAsString(codigoEspecie);
    e.open();
    if (e.isEmpty() || e.field(0).asFloat() != 1)
        return std::nullopt;
    db::Query s;
    // NVL over an ungrouped SUM always yields one row, 0 for a title without shares, so the field
    // is read without an empty test.
    s.sql() << "SELECT /*PRG #4044*/ NVL(SUM(VALOR), 0) VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo";
    s.paramByName(QStringLiteral("titulo")).setAsFloat(titulo);
    s.open();
    const QString mascara = QStringLiteral("##,###,###,##0.00");
    // Both amounts are compared as formatted text with two decimals, so 0.1 + 0.2 matches 0.3
    // although the doubles differ.
    const QString soma = format::formatFloat(mascara, s.field(0).asFloat());
    const QString texto = format::formatFloat(mascara, valor);
    if (soma == texto)
        return std::nullopt;
    return QStringLiteral("O total do rateio custo ( ") + soma + QStringLiteral(" ) não confere com o \r\nvalor do título ( ") + texto
           + QStringLiteral(" ) !");
}

// Has three outcomes: nothing for blank text, the number for a whole number, and an error dialog
// with Abort for anything else, such as 12a or 12.5. Surrounding spaces are ignored.
std::optional<double> idTabelaRateio(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong id = t.toLongLong(&ok);
    if (!ok) {
        ui::dialogs().error(QStringLiteral("'%1' não é um número inteiro válido.").arg(t));
        throw Abort();
    }
    return double(id);
}

QString descricaoTabelaRateio(double id)
{
    return core::buscaCampo("KAVRO_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", "", id).toString();
}

// Returns false, with nothing run, when the user does not answer yes. Otherwise the database
// package writes the shares and the block commits them, so an open share query has to be reopened
// to show them.
bool aplicaTabelaRateio(double id, const QString& descricao, double titulo)
{
    if (ui::dialogs().confirm(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + descricao + QStringLiteral("?"),
                              {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return false;
    db::Query b;
    b.sql() << "BEGIN"
            << "  KAVRO_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(:p_id_tabela_rateio, :p_sequencial_titulo_pagar);"
            << "  COMMIT;"
            << "END;";
    b.paramByName(QStringLiteral("p_id_tabela_rateio")).setAsFloat(id);
    b.paramByName(QStringLiteral("p_sequencial_titulo_pagar")).setAsFloat(titulo);
    b.execSql();
    return true;
}

framework::PesquisaCampo pesquisaTabelaRateio()
{
    // The result and default columns are given as positions, so they must be kept in step with the
    // order of the select list.
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ T.ID_TABELA_RATEIO \"Tabela\", T.DESCRICAO \"Descrição\" FROM KAVRO_GER.TABELA_RATEIO T");
    p.colunaResultado = 1;
    p.campoPadrao = 2;
    return p;
}

framework::PesquisaCampo pesquisaObjetoCustoTitulo(int unificado, double empenho, double empresa, int possuiObjetoCusto,
                                                   double contaContabil)
{
    // The values are captured by copy because the binder is returned inside the search and runs
    // after this function has ended. The SQL varies with the chart, so each parameter is set only
    // if it is there.
    return framework::pesquisaContendo(core::sqlPesquisaObjetoCustoLinha(unificado == 1, possuiObjetoCusto), 2, 1, [=](db::Query& q) {
        if (db::Param* p = q.findParam(QStringLiteral("Codigo_Empenho")))
            p->setAsFloat(empenho);
        if (db::Param* p = q.findParam(QStringLiteral("codigo_empresa")))
            p->setAsFloat(empresa);
        if (db::Param* p = q.findParam(QStringLiteral("codigo_conta")))
            p->setAsFloat(contaContabil);
    });
}

framework::PesquisaCampo pesquisaEmpenhoTitulo(int unificado, double empresa)
{
    return framework::pesquisaContendo(core::sqlPesquisaEmpenhoCusto(unificado == 1, 0), 2, 1, [=](db::Query& q) {
        if (db::Param* p = q.findParam(QStringLiteral("CODIGO_EMPRESA")))
            p->setAsFloat(empresa);
    });
}

framework::PesquisaCampo pesquisaHistoricoTitulo()
{
    return framework::pesquisaContendo(
        QStringLiteral("SELECT /*PRG #4044*/ H.CODIGO_HISTORICO \"Código\", H.DESCRICAO \"Descrição\" FROM KAVRO_FIS.HISTORICO H ORDER BY H.DESCRICAO"),
        1, 2);
}

// Builds the same text as DESCRICAO_EMPENHO in the share query, for example (3101) Energia, so a
// typed empenho looks like a loaded one. A null result means the empenho was not found for this
// chart and company.
QVariant descricaoEmpenhoTitulo(int unificado, double empenho, double empresa)
{
    if (!core::leEmpenhoCusto(unificado == 1, empenho, empresa).encontrado)
        return {};
    const QString descricao = core::buscaCampo("KAVRO_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", "", empenho).toString().trimmed();
    return QStringLiteral("(") + QString::number(qlonglong(empenho)) + QStringLiteral(") ") + descricao;
}

QVariant descricaoObjetoTitulo(int unificado, double objeto, double empenho, double empresa, int possuiObjetoCusto,
                               double contaContabil)
{
    const core::ObjetoCustoLinha o = core::leObjetoCustoLinha(unificado == 1, objeto, empenho, empresa, contaContabil, possuiObjetoCusto);
    // An inactive object is answered like an unknown one, so the caller gets null for both and
    // cannot tell them apart.
    if (!o.encontrado || !o.ativo)
        return {};
    return o.descricao;
}

// Works in two steps: a database function finds the account number for the empenho, company and
// object, then the account's row supplies the caption, such as 3101 - Energia. If either step
// finds nothing, the caption is empty.
QString legendaContaContabil(double empenho, double empresa, double objeto)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ KAVRO_FIN.PROCURA_CONTA_EMPENHO(:empenho, :empresa, :objeto) CONTA FROM DUAL";
    q.paramByName(QStringLiteral("empenho")).setAsFloat(empenho);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("objeto")).setAsFloat(objeto);
    q.open();
    // Selecting from DUAL gives a row even when the function finds no account, so the null test is
    // the one that matters.
    if (q.isEmpty() || q.field(0).isNull())
        return {};
    db::Query c;
    // Should several rows share the account number, the ordering makes the one with the lowest key
    // supply the description.
    c.sql() << "SELECT /*PRG #4044*/ C.CONTA, C.DESCRICAO FROM KAVRO_FIS.CONTA_CONTABIL C WHERE C.CONTA = :conta ORDER BY C.ID_CONTA_CONTABIL";
    c.paramByName(QStringLiteral("conta")).setAsFloat(q.field(0).asFloat());
    c.open();
    if (c.isEmpty())
        return {};
    return QString::number(qlonglong(c.field(0).asFloat())) + QStringLiteral(" - ") + c.field(1).asString();
}

// The parameter is looked up by its name, and only the value 1 turns the history on.
bool mostraHistoricoContabil()
{
    return db::convert::toFloat(core::buscaCampo("KAVRO_FIS.PARAMETRO_CONTABIL", "VALOR_N", "NOME", "",
                                                 QStringLiteral("p$_visualiza_historico_titulo_pagar")))
           == 1;
}

} // namespace kavro::payables
