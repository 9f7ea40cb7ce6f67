/*
 * Extends the slip-form database world with the registration service's fake, its settings, a
 * progress log and the two queries the managers work on. The titles query is the centre: the
 * observation query takes its bank and account from the title row current when it opens, so the
 * titles must be open and positioned first. Both title look-ups share one query object, so opening
 * one replaces the rows of the other. The remaining methods read the ids, the history and the log
 * back as plain texts to compare.
 */
#include "PlugBoletoDb.h"

#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "platform/db/Field.h"


namespace kavro::banking::boletos::testes {

void PlugBoletoDb::SetUp()
{
    MundoBoletoDb::SetUp();
    if (IsSkipped())
        return;
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PG' WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA' WHERE SEQUENCIAL_CONTA_CORRENTE = 8102");
    settings = std::make_unique<test::ScopedSettings>();
    fake = std::make_unique<test::FakePlugBoleto>();
    // The fake writes its address into the settings, so both must exist by now.
    fake->configura(*settings);
    log = std::make_unique<ui::RecordingProgress>();
    titulos_ = std::make_unique<db::Query>(db());
    observacoes_ = std::make_unique<db::Query>(db());
    observacoes_->sql() = sqlObservacaoBanco();
    // Runs at each opening, so the parameters follow the title cursor; after moving to another
    // title the query has to be closed and opened again to see that title's bank.
    observacoes_->beforeOpen = [this](db::Query& q) {
        q.paramByName(QStringLiteral("BANCO")).setAsFloat(titulos_->fieldByName(QStringLiteral("CODIGO_BANCO")).asFloat());
        q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
            .setAsFloat(titulos_->fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).asFloat());
    };
}

void PlugBoletoDb::TearDown()
{
    // Queries go before the connection closes in the base TearDown, the observation query first
    // because its hook reads the titles.
    observacoes_.reset();
    titulos_.reset();
    log.reset();
    fake.reset();
    settings.reset();
    MundoBoletoDb::TearDown();
}

namespace {
// Joins the keys for an IN list, {8101, 8102} giving "8101,8102". They are integers, so no quoting
// is needed; the list should hold at least one key.
QString listaChavesPlugBoleto(const QList<int>& chaves)
{
    QStringList s;
    for (int c : chaves)
        s << QString::number(c);
    return s.join(QLatin1Char(','));
}
} // namespace

// The reference returned is the fixture's own query, good until the next call of this method or of
// `registrados`.
db::Query& PlugBoletoDb::titulos(const QList<int>& chaves, const QDate& vencimento, int aviso)
{
    db::Query& q = *titulos_;
    q.close();
    q.sql() = QStringList{
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, T.NUMERO_TITULO_BANCO, T.NUMERO_TITULO, T.VALOR,",
        "       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.CODIGO_BANCO, T.DATA_DESCONTO, T.DESCONTO, T.MULTA,",
        "       COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) SEQ_CONTA_CORRENTE_DEFAULT,",
        "       C.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, C.TIPO_IMPRESSAO_PLUGBOLETO, CL.RAZAO_SOCIAL NOME_CLIENTE,",
        "       CL.CGC CNPJ_CLIENTE, T.DESCONTO DESCONTO_ABATIMENTO, T.MULTA VALOR_MULTA, T.DESCONTO DIAS_PROTESTO,",
        "       'true' hibrido, E.CGC CNPJ, '0' conta_homologada,",
        "       :VENCIMENTO certificado_boleto_vencimento, :AVISO certificado_boleto_dias_aviso",
        "  FROM KAVRO_FIN.TITULO_RECEBER T",
        "  JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO",
        "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
        "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE",
        "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE C",
        "    ON C.SEQUENCIAL_CONTA_CORRENTE = COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)",
        " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (" + listaChavesPlugBoleto(chaves) + ")",
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"};
    // The expiry and the days are selected back as columns, so a test sets the certificate's state
    // without touching a table.
    q.paramByName(QStringLiteral("VENCIMENTO")).setAsDate(vencimento);
    q.paramByName(QStringLiteral("AVISO")).setAsFloat(aviso);
    q.open();
    return q;
}

db::Query& PlugBoletoDb::registrados(const QList<int>& chaves)
{
    db::Query& q = *titulos_;
    q.close();
    q.sql() = QStringList{"SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_PLUGBOLETO, E.CGC CNPJ",
                          "  FROM KAVRO_FIN.TITULO_RECEBER T",
                          "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
                          " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (" + listaChavesPlugBoleto(chaves) + ")",
                          " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"};
    q.open();
    return q;
}

// One query for each key, so the result follows the order of `chaves`; a key without a row gives
// an empty text and keeps the positions aligned.
QStringList PlugBoletoDb::ids(const QList<int>& chaves) const
{
    QStringList r;
    for (int c : chaves)
        r << linhas(QStringLiteral("SELECT COALESCE(ID_INTEGRACAO_PLUGBOLETO, '') FROM KAVRO_FIN.TITULO_RECEBER"
                                   " WHERE SEQUENCIAL_TITULO_RECEBER = %1")
                        .arg(c))
                 .value(0);
    return r;
}

void PlugBoletoDb::defineId(int titulo, const QString& id) const
{
    db::Query q(db());
    q.sql() << "UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID WHERE SEQUENCIAL_TITULO_RECEBER = :T";
    q.paramByName(QStringLiteral("ID")).setAsString(id);
    q.paramByName(QStringLiteral("T")).setAsFloat(titulo);
    q.execSql();
}

// Ordered by key, so that rows compare in the order of their keys.
QStringList PlugBoletoDb::historico() const
{
    return linhas(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, RESULTADO, MENSAGEM FROM KAVRO_FIN.HISTORICO_PLUGBOLETO"
                                 " ORDER BY ID_HISTORICO_PLUGBOLETO"));
}

// Takes in the sent and received JSON and the user, so one search shows whether a text reached any
// of these columns.
QString PlugBoletoDb::textosHistorico() const
{
    return linhas(QStringLiteral("SELECT JSON_ENVIO, JSON_RETORNO, RESULTADO, MENSAGEM, USUARIO FROM KAVRO_FIN.HISTORICO_PLUGBOLETO"))
        .join(QLatin1Char('\n'));
}

QStringList PlugBoletoDb::linhasLog() const
{
    // a line of several lines shows as several, each in its colour
    QStringList r;
    for (const ui::RecordingProgress::Line& l : log->lines) {
        // Red and black are recognised and any other colour is marked "G:".
        const char* marca = l.color == QColor(Qt::red) ? "R:" : l.color == QColor(Qt::black) ? "K:" : "G:";
        // Blank parts are dropped and the colour repeated: a red "a\n\n b" gives "R:a" and "R:b".
        for (const QString& parte : l.text.split(QLatin1Char('\n')))
            if (!parte.trimmed().isEmpty())
                r << QLatin1String(marca) + parte.trimmed();
    }
    return r;
}

} // namespace kavro::banking::boletos::testes
