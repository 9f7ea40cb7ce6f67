/*
 * Reads what is shown and checked about a payable title, without writing to the database. The
 * monta functions put an object name and a statement into the caller's query and leave it closed;
 * the caller then binds the key and opens it through reabre, or through abreParametrosAprovacao
 * for the approval parameters. The functions that take plain values run a query of their own and
 * answer with a value or a small struct. The last two touch no database: one turns the computed
 * minimum term into a message, the other cleans a file name.
 */
#include "payables/DadosDetalheTitulo.h"

#include "platform/db/Field.h"

namespace kavro::payables {

void montaHistoricoCancelamentoPagFor(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_HistoricoCancelamentoPagFor"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ H.ID_HISTORICO_CANCELAMENTO_PAGFOR, H.NUMERO_PAGFOR, H.MODALIDADE_PAGAMENTO,"
            << "       H.RETORNO, CASE H.RETORNO WHEN 'E' THEN 'Enviado' WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado'"
            << "                  WHEN 'F' THEN 'Finalizado' END DESCRICAO_RETORNO,"
            << "       CASE WHEN H.DATA_BAIXA < :DATA_MINIMA THEN NULL ELSE H.DATA_BAIXA END DATA_BAIXA,"
            << "       H.DATA_CANCELAMENTO, H.USUARIO, H.VALOR"
            << "  FROM KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR H"
            << " WHERE H.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"
            << " ORDER BY H.DATA_CANCELAMENTO DESC, H.ID_HISTORICO_CANCELAMENTO_PAGFOR DESC";
    // Dates before 1900-01-01 come out as NULL, while that day itself is kept. It is bound here
    // because reabre sets a single parameter, the title.
    q.paramByName(QStringLiteral("DATA_MINIMA")).setAsDate(QDate(1900, 1, 1));
}

// The key parameter is sequencial_titulo here, not sequencial_titulo_pagar as in the PagFor
// history; reabre must be given that name.
void montaHistoricoCancelamento(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_HistoricoCancelamento"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ H.DATA_CRIACAO, H.DATA_BAIXA, H.USUARIO, H.VALOR"
            << "  FROM KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H"
            << " WHERE H.TIPO = 'P' AND H.SEQUENCIAL_TITULO = :sequencial_titulo"
            << " ORDER BY H.DATA_CRIACAO DESC, H.ID_HISTORICO_CANCELAMENTO_LIQUIDA DESC";
}

// MAX without GROUP BY yields one row even when no company matches, with a NULL quantity. A NULL
// in a matching row counts as 1, so NULL and 3 give 3.
void montaParametrosAprovacao(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_Parametros"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ MAX(COALESCE(P.QTDE_APROVACAO_FINANCEIRA, 1)) QTDE_APROVACAO_FINANCEIRA"
            << "  FROM KAVRO_FIN.PARAMETROS P"
            << " WHERE P.CODIGO_EMPRESA = :codigo_empresa OR :todas = 1";
}

void abreParametrosAprovacao(db::Query& q, const QVariant& codigoEmpresa)
{
    const double empresa = db::convert::toFloat(codigoEmpresa);
    q.close();
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    // Company 0 switches the filter off and takes the highest quantity of all companies; company 5
    // leaves todas at 0 and reads its own row.
    q.paramByName(QStringLiteral("todas")).setAsInteger(empresa == 0 ? 1 : 0);
    q.open();
}

// The creation row carries the constant id 0, so the order by id, then date, puts it ahead of
// approvals with positive ids. A TIPO outside V, A, R and N, NULL included, reads "Pendente".
void montaHistoricoAprovacao(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_HistoricoAprovacao"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ 0 ID_TITULO_PAGAR_APROVACAO, 'C' TIPO, 'Criação' DESCRICAO_TIPO,"
            << "       T.USUARIO_CRIACAO USUARIO, T.DATA_CRIACAO DATA"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"
            << " UNION ALL"
            << " SELECT A.ID_TITULO_PAGAR_APROVACAO, A.TIPO,"
            << "       CASE A.TIPO WHEN 'V' THEN 'Visto' WHEN 'A' THEN 'Aprovação' WHEN 'R' THEN 'Redirecionada'"
            << "                   WHEN 'N' THEN 'Não Aprovado' ELSE 'Pendente' END,"
            << "       A.USUARIO, A.DATA"
            << "  FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"
            << " ORDER BY 1, 5";
}

void montaMascaraEntidade(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_Aux"));
    q.sql().clear();
    q.sql() << "SELECT /*PRG #4044*/ CASE WHEN :TIPO_ENTIDADE = 'F' THEN C.MASCARA_CPF ELSE C.MASCARA_CNPJ END MASCARA"
            << "  FROM KAVRO.CONFIG_KAVRO C";
}

// Closing first makes the statement run again with the new value. Fits statements with one
// parameter left to bind.
void reabre(db::Query& q, const QString& parametro, const QVariant& valor)
{
    q.close();
    q.paramByName(parametro).setValue(valor);
    q.open();
}

bool pedidoChequeTitulo(double titulo)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ PEDIDO_CHEQUE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :titulo";
    q.paramByName(QStringLiteral("titulo")).setAsFloat(titulo);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("PEDIDO_CHEQUE")).asFloat() == 1;
}

// Reads the stored row, so unsaved edits don't show. Without a row the two texts keep their
// defaults, but the days are still computed: due on the 10th, today the 15th, gives -5. An invalid
// date gives 0, the same as due today.
TituloGravadoMetodoC tituloGravadoMetodoC(double titulo, const QDate& vencimentoOriginal, const QDate& hoje)
{
    TituloGravadoMetodoC r;
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ NUMERO_RECNO_DATAFLEX, SITUACAO_APROVACAO FROM KAVRO_FIN.TITULO_PAGAR"
            << " WHERE SEQUENCIAL_TITULO_PAGAR = :titulo";
    q.paramByName(QStringLiteral("titulo")).setAsFloat(titulo);
    q.open();
    if (!q.isEmpty()) {
        const db::Field& recno = q.fieldByName(QStringLiteral("NUMERO_RECNO_DATAFLEX"));
        // The integer cast keeps the digits: 1234567 as a double would print as "1.23457e+06".
        // NULL gives an empty text, not "0".
        r.recnoDataflex = recno.isNull() ? QString() : QString::number(qlonglong(recno.asFloat()));
        r.situacaoAprovacao = q.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    }
    // whole days from today to the original due date on the screen
    r.diasAteVencimentoOriginal = vencimentoOriginal.isValid() ? int(hoje.daysTo(vencimentoOriginal)) : 0;
    return r;
}

// Nothing means no employee has this username, which callers can tell apart from a stored 0.
std::optional<double> alterarDistribuicaoUsuario(const QString& usuario)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KAVRO_RH.FUNCIONARIO WHERE USERNAME = :usuario";
    q.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO")).asFloat();
}

// The base minimum comes from empresaLocal, the one per empenho from empresa, through the title's
// stored shares.
PrazoMinimoVencimento prazoMinimoVencimento(double titulo, double empresaLocal, double empresa, const QDate& emissao,
                                            const QDate& vencimento, bool comAlteracoes)
{
    PrazoMinimoVencimento r;
    db::Query q;
    q.sql() << "SELECT /*PRG #4044*/ DIAS_MINIMO_VENCIMENTO FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa";
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresaLocal);
    q.open();
    if (!q.isEmpty()) {
        r.minimo = int(q.fieldByName(QStringLiteral("DIAS_MINIMO_VENCIMENTO")).asFloat());
        if (emissao.isValid() && vencimento.isValid())
            r.diferenca = int(emissao.daysTo(vencimento));
    }
    if (!comAlteracoes)
        return r;
    // The lowest minimum among the shares' empenhos replaces the company's, even when higher:
    // company 5, empenhos 10 and 20, gives 10.
    db::Query e;
    e.sql() << "SELECT /*PRG #4044*/ MIN(PE.DIAS_MINIMO_VENCIMENTO) DIAS"
            << "  FROM KAVRO_FIN.PARAMETROS_EMPENHO PE"
            << "  JOIN KAVRO_FIN.PARAMETROS P ON P.ID_PARAMETRO = PE.ID_PARAMETRO AND P.CODIGO_EMPRESA = :empresa"
            << "  JOIN KAVRO_FIN.CUSTO_TITULO_PAGAR C ON C.CODIGO_EMPENHO = PE.CODIGO_EMPENHO"
            << " WHERE C.SEQUENCIAL_TITULO_PAGAR = :titulo";
    e.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    e.paramByName(QStringLiteral("titulo")).setAsFloat(titulo);
    e.open();
    const db::Field& dias = e.fieldByName(QStringLiteral("DIAS"));
    // MIN over no rows is NULL, which keeps the company's minimum, as does a negative one. A 0
    // does replace it and so turns off the message in mensagemPrazoMinimo.
    if (!e.isEmpty() && !dias.isNull() && dias.asFloat() >= 0)
        r.minimo = int(dias.asFloat());
    return r;
}

// An empty answer means no objection. With a minimum of 10, a term of 9 days gives the message and
// 10 gives none; a conversion or a modified record suppresses it.
QString mensagemPrazoMinimo(const PrazoMinimoVencimento& p, bool temConversao, bool registroModificado)
{
    if (p.minimo > 0 && p.diferenca < p.minimo && !temConversao && !registroModificado)
        return QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(p.minimo) + QStringLiteral(" dias!");
    return {};
}

// Replaces one for one, so the length stays. Dot, space and slashes are included: "NF 12/3.pdf"
// becomes "NF_12_3_pdf", so pass a bare name and add folder and extension afterwards.
QString limpaNomeArquivo(const QString& nome)
{
    static const QString proibidos = QStringLiteral(" \"%*,./:<>?\\|");
    QString r = nome;
    for (QChar& c : r)
        if (proibidos.contains(c))
            c = QLatin1Char('_');
    return r;
}

} // namespace kavro::payables
