// The SMP actions of ApisulLog ("A"): the hidden buttons' handlers, which the dispatchers click for
// the send, the look-up and the cancellation, and the queries of the send. Every row goes through
// the form's log writer under the API's "SMP" resource, operation 0, the shipment number as key.
#include "dbpackages/SO_NUMERO.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/Exceptions.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace kavro::integrations {

namespace {

// Blanks and hyphens out of a plate.
QString placaApisul(const char* coluna)
{
    // The column goes into the SQL as plain text and is read through the alias r, so it has to be
    // a fixed column name and the query must call the shipment table r. A plate stored as
    // 'ABC-1D23' or 'ABC 1D23' comes out as 'ABC1D23'.
    return QStringLiteral("REPLACE(REPLACE(r.%1, ' ', ''), '-', '')").arg(QLatin1String(coluna));
}

// "Ç", "Ã", "Õ" replaced in a text column.
QString semCedilhaApisul(const QString& coluna)
{
    // Each replacement is one character for one, so the length limits applied around this text
    // count the same before and after. The three letters are matched in upper case; lower-case
    // ones pass unchanged.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')").arg(coluna);
}

// A delivery's address column: the delivery place's when the order has one, else the client's.
QString enderecoEntregaApisul(const char* coluna)
{
    // Needs the aliases le and c, and a column of the same name in both tables. The choice hangs
    // on the delivery place's key and not on the column itself: an order with a delivery place
    // whose field is null gives null, and does not fall back to the client's value, so one address
    // never mixes the two sources.
    return QStringLiteral("CASE WHEN le.sequencial_local_entrega IS NOT NULL THEN le.%1 ELSE c.%1 END").arg(QLatin1String(coluna));
}

// Fills the calculated CEP for one row of the stops query. The company's postal code, marked by
// ORIGEM 1, is taken as stored; a delivery's goes through SO_NUMERO first. It depends on CEP_TEXTO
// and ORIGEM being selected by that query.
void calculaLocalEntregaApisul(db::Query& q)
{
    const QVariant cep = q.fieldByName(QStringLiteral("CEP_TEXTO")).value();
    const bool origem = q.fieldByName(QStringLiteral("ORIGEM")).asInteger() == 1;
    q.fieldByName(QStringLiteral("CEP")).setValue(origem ? cep : dbpackages::SO_NUMERO(cep));
}

QString textoApisul(db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); }

// A text read as a whole number, as the service wants its codes; null or blank is 0.
qint64 inteiroApisul(const QString& texto)
{
    // Trimming comes first, so " 12 " reads as 12 and a text of blanks takes the zero path and not
    // the error.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // Text such as "12a" or a number beyond 64 bits stops the action here, so it cannot reach the
    // service as a zero. The message quotes the text untrimmed.
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return n;
}

// The request as it is logged: the access token's value masked.
QString pedidoMascaradoApisul(const QString& pedido)
{
    // The first group keeps the opening tag with its optional namespace prefix and attributes, the
    // second the start of the closing tag; what lies between them is dropped. The word boundary
    // keeps out elements whose names merely begin with the same letters, and the match is
    // case-sensitive. Being static, the expression is compiled once.
    static const QRegularExpression token(QStringLiteral("(<(?:[\\w.-]+:)?token\\b[^>]*>)[^<]*(</)"));
    QString t = pedido;
    // Every match is replaced, and the mask has a fixed width, so a value of 123 and one of 123456
    // both become four asterisks. It works on a copy, and the request shown on the form stays as
    // it was.
    return t.replace(token, QStringLiteral("\\1****\\2"));
}

// The lines of a reply's messages: "Código: ", the code, the separator and the text.
QStringList mensagensApisul(const RegistroSoap& retorno, const char* lista, const QString& separador)
{
    // With the refusal's separator, code 12 gives "Código: 12 - Mensagem: " and then the text;
    // successes and warnings use the plain " - ". The lines keep the order of the reply.
    QStringList linhas;
    for (const RegistroSoap& m : retorno.lista(lista))
        linhas << QStringLiteral("Código: ") + QString::number(m.inteiro("Codigo")) + separador + m.texto("Mensagem");
    return linhas;
}

} // namespace

// Sets the SQL texts that montaSmpApisul later reopens with fresh parameters, so it must run
// before the first send. Parameter names here and in the reabre calls, and column names here and
// in the field reads, have to be changed together.
void TF_IntegracaoMonitoramentoViagens::preparaConsultasApisul()
{
    HTTPRIO.OnBeforeExecute = [this](const QString& metodo, const QByteArray& pedido) { HTTPRIOBeforeExecute(metodo, pedido); };

    // The carrier is joined loosely, so a shipment without one still yields its row, with a null
    // CNPJ. The company is a strict join: without it there is no row at all.
    Q_RomaneioApisul.sql() = QStringList{
        "SELECT r.data_saida, r.horario_saida, e.uf, r.id_tipo_operacao_transp, t.cgc transportadora_cnpj, r.observacoes",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_fis.empresa e ON e.codigo_empresa = r.codigo_empresa",
        "  LEFT JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora",
        " WHERE r.codigo_empresa = :codigo_empresa",
        "   AND r.sequencial_romaneio = :sequencial_romaneio",
    };
    Q_TipoOPeracaoApisul.sql() = QStringList{
        "SELECT t.codigo_integracao_apisullog",
        "  FROM kavro_ven.tipo_operacao_transp t",
        " WHERE t.id_tipo_operacao_transp = :id_tipo_operacao_transp",
    };

    // the three plates unpivoted: one row per plate present, the tractor first
    QStringList veiculos{"SELECT v.PLACA, v.TIPO, v.tipofrota, v.transportadora_cnpj, v.RASTREADOR, v.ID_FABRICANTE,",
                         "       v.ID_TIPO_COMUNICACAO",
                         "  FROM ("};
    // The number fixes the order of the vehicles in the result, and the column name in upper case
    // becomes the row's TIPO, which montaSmpApisul compares with PLACA_VEICULO to recognise the
    // tractor. Renaming the first column here would break that test.
    const struct {
        const char* coluna;
        int ordem;
    } placas[] = {{"placa_veiculo", 1}, {"placa_carreta", 2}, {"placa_carreta2", 3}};
    for (const auto& p : placas) {
        if (p.ordem > 1)
            veiculos << "        UNION ALL";
        // The number fills the first marker, then the two-argument call fills the other two in one
        // pass. For the second entry this gives ordem 2, the cleaned placa_carreta as PLACA and
        // the literal 'PLACA_CARRETA' as TIPO.
        veiculos << QStringLiteral("        SELECT %1 ordem, %2 PLACA, '%3' TIPO, tf.descricao tipofrota, t.cgc transportadora_cnpj,")
                        .arg(p.ordem)
                        .arg(placaApisul(p.coluna), QString::fromLatin1(p.coluna).toUpper())
                 << "               e.rastreador RASTREADOR, e.id_fabricante ID_FABRICANTE, e.id_tipo_comunicacao ID_TIPO_COMUNICACAO"
                 << "          FROM kavro_ven.romaneio r"
                 << "          JOIN kavro_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo"
                 << "          LEFT JOIN kavro_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo"
                 << "          LEFT JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora"
                 << "         WHERE r.codigo_empresa = :codigo_empresa"
                 << "           AND r.sequencial_romaneio = :sequencial_romaneio";
    }
    // The length test drops empty plates and null ones alike, since the length of null is null and
    // the comparison then fails. A shipment with a tractor and one trailer therefore leaves two
    // rows of the three.
    veiculos << "       ) v"
             << " WHERE LENGTH(v.PLACA) > 0"
             << " ORDER BY v.ordem";
    Q_VeiculoApisul.sql() = veiculos;

    Q_MotoristaApisul.sql() = QStringList{
        "SELECT f.nome motorista_nome, en.cpf_cnpj cpf_cnpj_moto,",
        "       CASE WHEN en.tipo_entidade = 'J' THEN 2 ELSE 1 END TipoMotorista",
        "  FROM kavro_ven.romaneio r",
        "  JOIN kavro_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista",
        "  JOIN kavro_ven.entidade en ON en.id_entidade = f.id_entidade",
        " WHERE r.codigo_empresa = :codigo_empresa",
        "   AND r.sequencial_romaneio = :sequencial_romaneio",
    };

    // The street is cleaned and trimmed before it is cut to length in the query below, so outer
    // blanks do not use up the space allowed.
    const QString rua = QStringLiteral("TRIM(%1)").arg(semCedilhaApisul(enderecoEntregaApisul("endereco")));
    // A missing number becomes empty text, so that joining it to the street does not turn the
    // whole address into null on a database where concatenation with null gives null.
    const QString numero = QStringLiteral("COALESCE(%1, '')").arg(enderecoEntregaApisul("numero"));
    // The street is cut so that street, comma and number fit 50 characters: for number 1234 the
    // tail takes 5, leaving 45 for the street. Invoices are summed in a subquery per order, not
    // joined, so an order with two invoices stays one row; two orders of 100 and 250 for the same
    // client, address and loading order become one stop of 350. MAX keeps the city lookup to a
    // single value. The COALESCE in the 'EX' filter keeps deliveries with a null state, which a
    // bare comparison would drop.
    Q_LocalEntregaApisul.sql() = QStringList{
        "SELECT u.CODIGO_CLIENTE, u.NOME_FANTASIA, u.ENDERECO, u.NUMERO, u.MUNICIPIO, u.BAIRRO, u.ESTADO, u.CEP_TEXTO,",
        "       u.LATITUDE, u.LONGITUDE, u.CNPJ, u.CODIGO_MUNICIPIO_IBGE, u.PROJETO, u.TIPO_CARGA, u.VALOR,",
        "       u.ORDEM_CARREGAMENTO, u.ORIGEM",
        "  FROM (",
        // the origin: the shipment's company
        "        SELECT e.codigo_empresa CODIGO_CLIENTE, e.razao_social NOME_FANTASIA, e.endereco ENDERECO, e.numero NUMERO,",
        "               e.cidade MUNICIPIO, NULL BAIRRO, e.uf ESTADO, e.cep CEP_TEXTO, NULL LATITUDE, NULL LONGITUDE, NULL CNPJ,",
        "               NULL CODIGO_MUNICIPIO_IBGE, 'DEMAIS PERCURSOS' PROJETO, 'DIVERSOS' TIPO_CARGA, NULL VALOR,",
        "               NULL ORDEM_CARREGAMENTO, 1 ORIGEM",
        "          FROM kavro_fis.empresa e",
        "         WHERE e.codigo_empresa = :CODIGO_EMPRESA",
        "        UNION ALL",
        // the deliveries: one row per client, address and loading order, the invoices' totals summed
        "        SELECT d.CODIGO_CLIENTE, d.NOME_FANTASIA, d.ENDERECO, d.NUMERO, d.MUNICIPIO, d.BAIRRO, d.ESTADO, d.CEP_TEXTO,",
        "               d.LATITUDE, d.LONGITUDE, d.CNPJ, d.CODIGO_MUNICIPIO_IBGE, 'DEMAIS PERCURSOS', 'DIVERSOS', SUM(d.VALOR),",
        "               d.ORDEM_CARREGAMENTO, 0",
        "          FROM (",
        "                SELECT c.codigo_cliente CODIGO_CLIENTE,",
        QStringLiteral("                       SUBSTR(%1, 1, 60) NOME_FANTASIA,").arg(semCedilhaApisul(QStringLiteral("c.razao_social"))),
        QStringLiteral("                       SUBSTR(%1, 1, 50 - LENGTH(',' || %2)) || ',' || %2 ENDERECO,").arg(rua, numero),
        QStringLiteral("                       %1 NUMERO,").arg(enderecoEntregaApisul("numero")),
        QStringLiteral("                       SUBSTR(%1, 1, 30) MUNICIPIO,").arg(enderecoEntregaApisul("cidade")),
        QStringLiteral("                       SUBSTR(%1, 1, 30) BAIRRO,").arg(enderecoEntregaApisul("bairro")),
        QStringLiteral("                       %1 ESTADO,").arg(enderecoEntregaApisul("uf")),
        QStringLiteral("                       %1 CEP_TEXTO,").arg(enderecoEntregaApisul("cep")),
        QStringLiteral("                       SUBSTR(CAST(%1 AS VARCHAR(30)), 1, 10) LATITUDE,").arg(enderecoEntregaApisul("latitude")),
        QStringLiteral("                       SUBSTR(CAST(%1 AS VARCHAR(30)), 1, 10) LONGITUDE,").arg(enderecoEntregaApisul("longitude")),
        "                       SUBSTR(REPLACE(REPLACE(REPLACE(c.cgc, '.', ''), '/', ''), '-', ''), 1, 14) CNPJ,",
        "                       (SELECT MAX(ci.codigo_municipio_ibge) FROM kavro_fin.cidade ci",
        QStringLiteral("                         WHERE UPPER(ci.descricao) = UPPER(%1) AND ci.uf = %2) CODIGO_MUNICIPIO_IBGE,")
            .arg(enderecoEntregaApisul("cidade"), enderecoEntregaApisul("uf")),
        "                       (SELECT SUM(ns.valor_total) FROM kavro_mat.nota_saida ns",
        "                         WHERE ns.sequencial_pedido = p.sequencial_pedido) VALOR,",
        "                       p.ordem_carregamento ORDEM_CARREGAMENTO",
        "                  FROM kavro_ven.pedido p",
        "                  JOIN kavro_fin.cliente c ON c.codigo_cliente = COALESCE(p.codigo_cliente_remessa, p.codigo_cliente)",
        "                  LEFT JOIN kavro_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega",
        "                 WHERE p.sequencial_romaneio = :SEQUENCIAL_ROMANEIO",
        "               ) d",
        "         WHERE COALESCE(d.ESTADO, ' ') <> 'EX'",
        "         GROUP BY d.CODIGO_CLIENTE, d.NOME_FANTASIA, d.ENDERECO, d.NUMERO, d.MUNICIPIO, d.BAIRRO, d.ESTADO, d.CEP_TEXTO,",
        "                  d.LATITUDE, d.LONGITUDE, d.CNPJ, d.CODIGO_MUNICIPIO_IBGE, d.ORDEM_CARREGAMENTO",
        "       ) u",
        // as Oracle orders a descending key: the nulls first; among them the origin
        " ORDER BY u.ORDEM_CARREGAMENTO DESC NULLS FIRST, u.ORIGEM DESC, u.CODIGO_CLIENTE",
    };
    // CEP is no column of the SELECT: it is declared here and filled by calculaLocalEntregaApisul,
    // which is why the query returns the stored postal code under the other name, CEP_TEXTO.
    Q_LocalEntregaApisul.addCalculatedField(QStringLiteral("CEP"), db::FieldType::String, 20);
    Q_LocalEntregaApisul.autoCalcFields = false;
    Q_LocalEntregaApisul.onCalcFields = calculaLocalEntregaApisul;
}

// True when configuracaoSmp reports nothing missing; otherwise what is missing is shown in red.
// The three handlers call it first and stop on false, before any query or service call.
bool TF_IntegracaoMonitoramentoViagens::configuracaoApisulPronta()
{
    const QString falta = configuracaoSmp().falta();
    if (!falta.isEmpty())
        exibirLog(falta, corVermelhaMonitoramento());
    return falta.isEmpty();
}

// Puts the configured token into the member that the three service calls pass on, so it has to run
// before them. A blank setting gives 0, and one that is no number throws.
void TF_IntegracaoMonitoramentoViagens::tokenApisul()
{
    token = int(inteiroApisul(Q_ParametrosIntegracao.fieldByName(QStringLiteral("token")).asString()));
}

// The resource name and the API's id come from the current row of Q_ParametrosIntegracao, so that
// query must be open on the right row. Here the status codes are 200 for success, 400 for a
// refusal or a failed cancellation call, and 500 for a failed send or look-up.
void TF_IntegracaoMonitoramentoViagens::gravaLogApisul(int status, const QString& identificador, const QString& envio,
                                                       const QString& retorno)
{
    GravaLogIntegracao(Q_ParametrosIntegracao.fieldByName(QStringLiteral("nome_recurso")).asString(), 0,
                       Q_ParametrosIntegracao.fieldByName(QStringLiteral("id_integracao_api")).asFloat(), status, numeroRomaneio(),
                       envio, retorno, identificador);
}

// Shows the error and writes the same text as the reply of the log row, since a failed call has no
// answer of its own to store. It does not rethrow; whether the action goes on is up to the caller.
void TF_IntegracaoMonitoramentoViagens::falhaApisul(const std::exception& e, int status, const QString& identificador,
                                                    const QString& envio)
{
    const QString erro = QStringLiteral("Erro: ") + QString::fromUtf8(e.what());
    exibirLog(erro, corVermelhaMonitoramento());
    gravaLogApisul(status, identificador, envio, erro);
}

// The result is inverted against the service's flag: true means refused, and the caller must stop.
// The 400 row is already written by then, even when the reply brought no error messages, so
// callers must not log the refusal again.
bool TF_IntegracaoMonitoramentoViagens::recusaApisul(const RegistroSoap& retorno, const QString& identificador,
                                                     const QString& envio)
{
    if (retorno.flag("TransacaoOk"))
        return false;
    for (const QString& linha : mensagensApisul(retorno, "MensagensErro", QStringLiteral(" - Mensagem: ")))
        exibirLog(linha, corVermelhaMonitoramento());
    gravaLogApisul(400, identificador, envio, memoRetorno->toPlainText());
    return true;
}

// Undoes what an accepted send wrote to the shipment: the status returns to '0' and the SMP
// reference to null. The look-up uses it for an SMP that came to nothing and the cancellation for
// one just cancelled; both call it only after the service has answered.
void TF_IntegracaoMonitoramentoViagens::liberaRomaneioApisul()
{
    db::Query u(QStringLiteral("Data_Base"));
    u.sql() << "UPDATE kavro_ven.romaneio SET status_monitoramento = '0', id_integracao_apisul = NULL"
            << " WHERE sequencial_romaneio = :sequencial_romaneio";
    u.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
    u.execSql();
}

bool TF_IntegracaoMonitoramentoViagens::romaneioComSmpApisul()
{
    // The query is reopened at each call, so the answer reflects the database now and not the
    // state when the form was filled. It also leaves the row open for numeroAnoApisul.
    reabre(Q_ValidaStatusRomaneio, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    if (!Q_ValidaStatusRomaneio.fieldByName(QStringLiteral("NumeroSMP")).isNull())
        return true;
    exibirLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), corAzulMonitoramento());
    return false;
}

// Look-up and cancellation identify the SMP by the same two fields, so one builder serves both
// record types. It reads the row left open by romaneioComSmpApisul, which therefore has to be
// called first and to have returned true.
RegistroSoap TF_IntegracaoMonitoramentoViagens::numeroAnoApisul(const TipoRegistroSoap& tipo)
{
    RegistroSoap r(tipo);
    r.defineInteiro("NumeroSMP", inteiroApisul(textoApisul(Q_ValidaStatusRomaneio, "NumeroSMP")));
    r.defineInteiro("AnoSMP", inteiroApisul(textoApisul(Q_ValidaStatusRomaneio, "AnoSMP")));
    return r;
}

// Runs a service call and turns a failure into one message, one log row and an Abort. The Abort
// tells the callers that the error is already reported, so nothing after the call runs and nothing
// is logged twice.
RegistroSoap TF_IntegracaoMonitoramentoViagens::chamaApisul(const std::function<RegistroSoap()>& chamada, int statusFalha,
                                                            const QString& identificador, bool comPedido)
{
    try {
        return chamada();
    } catch (const std::exception& e) {
        // The request text is logged only when the caller asks for it, which the send does; the
        // other two actions pass false and store an empty request. The token is masked before the
        // text reaches the log.
        falhaApisul(e, statusFalha, identificador, comPedido ? pedidoMascaradoApisul(mmRequest->toPlainText()) : QString());
        throw Abort();
    }
}

// Builds the whole SMP record from the form's current shipment, reopening each query as it goes.
// It writes nothing to the database, and its errors are thrown to the send handler, which logs
// them.
RegistroSoap TF_IntegracaoMonitoramentoViagens::montaSmpApisul()
{
    reabre(Q_RomaneioApisul, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    const QDate data = Q_RomaneioApisul.fieldByName(QStringLiteral("data_saida")).asDateTime().date();
    const QTime hora = Q_RomaneioApisul.fieldByName(QStringLiteral("horario_saida")).asDateTime().time();
    // The date comes from one column and the time from another, so they are joined as ISO text and
    // read back as one value: a departure at 7:05 ends in T07:05:00.
    const QString inicio = data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + hora.toString(QStringLiteral("HH:mm:ss"));
    const QDateTime dataInicio = QDateTime::fromString(inicio, Qt::ISODate);
    // Both parts are tested as well as the result, because an invalid date or time turns into
    // empty text. The send stops here before any call is made, and the message shows what could be
    // put together.
    if (!data.isValid() || !hora.isValid() || !dataInicio.isValid())
        throw Error(QStringLiteral("'%1' não é uma data e hora válida").arg(inicio));
    const QString cnpjTransportadora = textoApisul(Q_RomaneioApisul, "transportadora_cnpj");

    RegistroSoap smp(kTipoSMPModeloIntegracao);
    smp.defineDataHora("DataInicioViagem", dataInicio);
    reabre(Q_TipoOPeracaoApisul, {{"id_tipo_operacao_transp", Q_RomaneioApisul.fieldByName(QStringLiteral("id_tipo_operacao_transp")).value()}});
    // A shipment whose operation type has no row sends code 0, as does a type with a blank code,
    // since inteiroApisul reads empty text as zero.
    smp.defineInteiro("IdTipoOperacao", inteiroApisul(Q_TipoOPeracaoApisul.isEmpty()
                                                          ? QString()
                                                          : textoApisul(Q_TipoOPeracaoApisul, "codigo_integracao_apisullog")));
    smp.defineTexto("CNPJEmbarcador", textoApisul(Q_Parametros, "cnpj_embarcador_apisullog"));
    smp.defineTexto("CNPJTransportadora", cnpjTransportadora);
    smp.defineTexto("Observacao", textoApisul(Q_RomaneioApisul, "observacoes"));

    reabre(Q_VeiculoApisul, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    // The list is created only when there are vehicles, so a shipment without plates leaves
    // "Veiculos" undefined and not empty. The drivers below follow the same rule, while "Pontos"
    // is defined in any case.
    if (!Q_VeiculoApisul.isEmpty()) {
        smp.defineLista("Veiculos");
        for (Q_VeiculoApisul.first(); !Q_VeiculoApisul.eof(); Q_VeiculoApisul.next()) {
            const bool trator = textoApisul(Q_VeiculoApisul, "TIPO") == QLatin1String("PLACA_VEICULO");
            RegistroSoap& v = smp.adiciona("Veiculos");
            v.defineTexto("EmitenteCNPJ", textoApisul(Q_VeiculoApisul, "transportadora_cnpj"));
            // The row of the tractor's plate is classified 1 and both trailers 2.
            v.defineInteiro("IdTipoClassificacao", trator ? 1 : 2);
            v.defineTexto("TipoVeiculo", textoApisul(Q_VeiculoApisul, "tipofrota"));
            v.defineInteiro("IdPerfil", 1);
            v.defineInteiro("IdTipoFaturamento", 2);
            v.defineTexto("Placa", textoApisul(Q_VeiculoApisul, "PLACA"));
            v.defineFlag("Autonomo", true);
            // The tracker goes only under the tractor; trailer rows carry the same columns from
            // the query, but they are not sent.
            if (trator) {
                RegistroSoap& r = v.adiciona("Rastreadores");
                r.defineInteiro("IdFabricante", Q_VeiculoApisul.fieldByName(QStringLiteral("ID_FABRICANTE")).asInteger());
                r.defineTexto("EmitenteCNPJ", textoApisul(Q_VeiculoApisul, "transportadora_cnpj"));
                r.defineTexto("Numero", textoApisul(Q_VeiculoApisul, "RASTREADOR"));
                r.defineInteiro("IdTipoComunicacao", Q_VeiculoApisul.fieldByName(QStringLiteral("ID_TIPO_COMUNICACAO")).asInteger());
            }
        }
    }

    reabre(Q_MotoristaApisul, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    if (!Q_MotoristaApisul.isEmpty()) {
        smp.defineLista("Motoristas");
        for (Q_MotoristaApisul.first(); !Q_MotoristaApisul.eof(); Q_MotoristaApisul.next()) {
            RegistroSoap& m = smp.adiciona("Motoristas");
            m.defineTexto("Nome", textoApisul(Q_MotoristaApisul, "motorista_nome"));
            m.defineInteiro("IdTipoMotorista", 1);
            m.defineTexto("NumeroDocumento", textoApisul(Q_MotoristaApisul, "cpf_cnpj_moto"));
            // Despite its name, the column holds the document's kind: 2 when the driver's entity
            // is of type 'J', otherwise 1, which includes a null type.
            m.defineInteiro("IdTipoDocumento", Q_MotoristaApisul.fieldByName(QStringLiteral("TipoMotorista")).asInteger());
        }
    }

    reabre(Q_LocalEntregaApisul, {{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
    smp.defineLista("Pontos");
    // The first row is taken as the origin by position, without reading ORIGEM. That holds because
    // the query sorts null loading orders first and, among them, ORIGEM 1 ahead of 0. A change to
    // that ORDER BY would send a delivery as the starting point.
    bool origem = true;
    for (Q_LocalEntregaApisul.first(); !Q_LocalEntregaApisul.eof(); Q_LocalEntregaApisul.next()) {
        const QString nome = textoApisul(Q_LocalEntregaApisul, "NOME_FANTASIA");
        RegistroSoap& p = smp.adiciona("Pontos");
        p.defineTexto("Identificador", textoApisul(Q_LocalEntregaApisul, "CODIGO_CLIENTE") + QStringLiteral(" - ") + nome);
        p.defineTexto("Apelido", nome);
        // The origin's row holds street and number apart, so they are joined here. A delivery's
        // ENDERECO already ends in a comma and the number, and adding it again would repeat it.
        p.defineTexto("Endereco", origem ? textoApisul(Q_LocalEntregaApisul, "ENDERECO") + QLatin1Char(',')
                                               + textoApisul(Q_LocalEntregaApisul, "NUMERO")
                                         : textoApisul(Q_LocalEntregaApisul, "ENDERECO"));
        p.defineTexto("Cidade", textoApisul(Q_LocalEntregaApisul, "MUNICIPIO"));
        p.defineTexto("Estado", textoApisul(Q_LocalEntregaApisul, "ESTADO"));
        p.defineTexto("Pais", QStringLiteral("BR"));
        p.defineTexto("CEP", textoApisul(Q_LocalEntregaApisul, "CEP"));
        p.defineInteiro("TempoPermanencia", 1);
        p.defineInteiro("IdTipoPontoSMP", origem ? 1 : 2);
        // Only deliveries carry a load; the origin is a place of departure and its VALOR is null
        // in the query.
        if (!origem) {
            RegistroSoap& c = p.adiciona("Cargas");
            c.defineTexto("Projeto", textoApisul(Q_LocalEntregaApisul, "PROJETO"));
            c.defineTexto("TipoCarga", textoApisul(Q_LocalEntregaApisul, "TIPO_CARGA"));
            // a delivery without an invoice carries no value
            c.defineDecimal("ValorCarga", DecimalSoap::deNumero(Q_LocalEntregaApisul.fieldByName(QStringLiteral("VALOR")).asFloat()));
        }
        origem = false;
    }
    return smp;
}

// Checks the configuration, then whether the shipment already has an SMP, builds the record, calls
// the service and, once accepted, marks the shipment. The early returns come before the try, so
// they leave a message on the form but no log row.
void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick(QObject*)
{
    if (!configuracaoApisulPronta())
        return;
    reabre(Q_ValidaStatusRomaneio, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    // Guards against registering the same shipment twice. The query has just been reopened, so an
    // SMP stored since the form was loaded is seen as well.
    if (!Q_ValidaStatusRomaneio.fieldByName(QStringLiteral("AnoSMP")).isNull()) {
        exibirLog(QStringLiteral("Romaneio já possui SMP"), corVerdeMonitoramento());
        return;
    }
    const QString identificador = QStringLiteral("InsereSMP");
    // Cleared before anything can fail: the error paths log this text, and an error while building
    // the record would otherwise be stored with the request of an earlier send.
    mmRequest->clear();
    try {
        exibirLog(QStringLiteral("Enviando Romaneio:") + numeroRomaneio(), corPretaMonitoramento());
        tokenApisul();
        const RegistroSoap smp = montaSmpApisul();

        // The send hands over the form's own HTTPRIO, the object whose OnBeforeExecute was set in
        // preparaConsultasApisul; the look-up and the cancellation use the client's defaults.
        const RegistroSoap retorno =
            chamaApisul([&] { return ObterClienteSMP(false, {}, &HTTPRIO)->InsereSMP(token, smp); }, 500, identificador, true);

        if (recusaApisul(retorno, identificador, pedidoMascaradoApisul(mmRequest->toPlainText())))
            return;
        const QString numero = QString::number(retorno.inteiro("NumeroSMP"));
        const QString ano = QString::number(retorno.inteiro("AnoSMP"));
        for (const QString& linha : mensagensApisul(retorno, "MensagensSucesso", QStringLiteral(" - ")))
            exibirLog(linha, corVerdeMonitoramento());
        // an accepted SMP marks the shipment even without a success message: a later send would register another
        db::Query u(QStringLiteral("Data_Base"));
        u.sql() << "UPDATE kavro_ven.romaneio SET status_monitoramento = '7', id_integracao_apisul = :id_integracao_apisul"
                << " WHERE sequencial_romaneio = :sequencial_romaneio";
        // Number and year are stored as one text: NumeroSMP 501 with AnoSMP 24 becomes "501/24".
        u.paramByName(QStringLiteral("id_integracao_apisul")).setAsString(numero + QLatin1Char('/') + ano);
        u.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(vSequencialRomaneio);
        u.execSql();
        for (const QString& linha : mensagensApisul(retorno, "MensagensAviso", QStringLiteral(" - ")))
            exibirLog(linha, corAzulMonitoramento());
        exibirLog(QStringLiteral("SMP Inserido"), corVerdeMonitoramento());
        // Set only after the UPDATE has gone through, so a failed update leaves the flag as it
        // was.
        vViagemFaturada = true;
        gravaLogApisul(200, identificador, pedidoMascaradoApisul(mmRequest->toPlainText()), memoRetorno->toPlainText());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Catches what fails outside the call itself: an invalid token, a bad departure date, a
        // query, or the UPDATE after an accepted reply. In that last case the service already
        // holds the SMP although the row says 500.
        falhaApisul(e, 500, identificador, pedidoMascaradoApisul(mmRequest->toPlainText()));
    }
}

// Asks the service for the state of the shipment's SMP and shows it. If the SMP will not go ahead,
// the shipment is freed as well, so this look-up can change the database.
void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick(QObject*)
{
    if (!configuracaoApisulPronta())
        return;
    if (!romaneioComSmpApisul())
        return;
    const QString identificador = QStringLiteral("BuscaSMP");
    exibirLog(QStringLiteral("Iniciando Busca Romaneio:") + numeroRomaneio(), corPretaMonitoramento());
    tokenApisul();
    const RegistroSoap busca = numeroAnoApisul(kTipoBuscaSMPModeloIntegracao);
    const RegistroSoap retorno =
        chamaApisul([&] { return ObterClienteSMP()->BuscaSMP(token, busca); }, 500, identificador, false);
    if (recusaApisul(retorno, identificador, {}))
        return;
    // an accepted reply without its SMP reads as an empty status, which frees nothing
    const RegistroSoap* smp = retorno.registro("SMP");
    const QString status = smp ? smp->texto("Status") : QString();
    exibirLog(status, corVerdeMonitoramento());
    // The comparison is exact, accents and case included; other statuses leave the shipment
    // untouched. The accented text uses QStringLiteral because QLatin1String would read its UTF-8
    // bytes as separate characters and never match.
    if (status == QLatin1String("Cancelada") || status == QStringLiteral("Não aprovada") || status == QLatin1String("Recusada")) {
        exibirLog(QStringLiteral("Executando update para reutilização do SMP"), corAzulMonitoramento());
        liberaRomaneioApisul();
        exibirLog(QStringLiteral("Update concluído"), corVerdeMonitoramento());
    }
    gravaLogApisul(200, identificador, {}, memoRetorno->toPlainText());
}

// Cancels the SMP at the service first and frees the shipment afterwards, so a refused or failed
// call leaves the stored reference in place.
void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick(QObject*)
{
    if (!configuracaoApisulPronta())
        return;
    tokenApisul();
    if (!romaneioComSmpApisul())
        return;
    const QString identificador = QStringLiteral("CancelamentoSMP");
    exibirLog(QStringLiteral("Cancelando Romaneio:") + numeroRomaneio(), corPretaMonitoramento());
    const RegistroSoap cancela = numeroAnoApisul(kTipoCancelaSMPModeloIntegracao);
    const RegistroSoap retorno =
        chamaApisul([&] { return ObterClienteSMP()->CancelaSMP(token, cancela); }, 400, identificador, false);
    // Two confirmations are needed: TransacaoOk says the request was accepted, SMPCancelada that
    // the SMP is really cancelled. The shipment is freed only when both are true.
    if (recusaApisul(retorno, identificador, {}) || !retorno.flag("SMPCancelada"))
        return;
    // The update comes before the success row and the closing message, so if it throws, neither of
    // them claims a cancellation that the shipment does not show.
    liberaRomaneioApisul();
    gravaLogApisul(200, identificador, {}, memoRetorno->toPlainText());
    exibirLog(QStringLiteral("Cancelamento SMP Concluído"), corVerdeMonitoramento());
}

} // namespace kavro::integrations
