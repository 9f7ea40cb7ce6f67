/*
 * Reports a shipment's trip to a monitoring web service, or cancels it there, and records the
 * outcome on the shipment. Both public routines read the company's parameters first and stop when
 * monitoring does not apply. For a sending, gerarViagemRomaneio fills a record tree from the
 * database (trip, deliveries, invoices, items), gerarXMLEnvelope makes text copies of request and
 * reply, and the reply's code decides what is stored. One context travels through the generators
 * with the shipment key, the server's time and the running value, so the trip's total is set after
 * its deliveries. Errors after the parameter step end in Mensagem.
 */
#include "integrations/U_IntegracaoMonitoramento.h"

#include "core/U_KAVRO_Sessao.h"
#include "integrations/WSIntegracaoRavex.h"
#include "platform/core/LargeBuffersHeap.h"
#include "platform/db/Query.h"
#include "platform/xml/Xml.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace kavro::integrations {

namespace {

const QString kBaseMonitoramento = QStringLiteral("Data_Base");

// The defaults describe a company without a parameter row: existe stays false, which
// parametrosValidos treats like monitoring switched off.
struct ParametrosMonitoramento {
    bool existe = false;
    int utiliza = 0;
    QString layout, url, usuario, senha, codigoCancelamento;
};

ParametrosMonitoramento parametrosMonitoramento(double codigoEmpresa)
{
    db::Query q(kBaseMonitoramento);
    q.sql() << "SELECT UTILIZA_MONITORAMENTO_VIAGEM, LAYOUT_INTEGRACAO, WEB_SERVICE_URL, WEB_SERVICE_USUARIO,"
            << "       WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO"
            << "  FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    ParametrosMonitoramento p;
    if (q.isEmpty())
        return p;
    p.existe = true;
    p.utiliza = q.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger();
    p.layout = q.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString();
    p.url = q.fieldByName(QStringLiteral("WEB_SERVICE_URL")).asString();
    p.usuario = q.fieldByName(QStringLiteral("WEB_SERVICE_USUARIO")).asString();
    p.senha = q.fieldByName(QStringLiteral("WEB_SERVICE_SENHA")).asString();
    p.codigoCancelamento = q.fieldByName(QStringLiteral("CODIGO_CANCELAMENTO")).asString();
    return p;
}

// Steps 1 to 3 of both routines: false when nothing is to be called (Mensagem says why, or is empty).
bool parametrosValidos(const ParametrosMonitoramento& p, QString& Mensagem)
{
    // These refusals leave Mensagem empty: a company that does not use monitoring, or uses another
    // layout, is no error. The caller then sees Codigo -1 and no text.
    if (!p.existe || p.utiliza != 1 || p.layout != QLatin1String("R"))
        return false;
    // One gap is reported at a time, in the order URL, user, password. CODIGO_CANCELAMENTO is not
    // checked and may reach the service empty.
    if (p.url.isEmpty())
        Mensagem = QStringLiteral("URL do webservice não está parametrizado!");
    else if (p.usuario.isEmpty())
        Mensagem = QStringLiteral("O Usuário do webservice não está parametrizado!");
    else if (p.senha.isEmpty())
        Mensagem = QStringLiteral("A Senha do webservice não está parametrizado!");
    // This relies on Mensagem being empty on entry, since a leftover text would refuse valid
    // parameters. Both public routines clear it before they get here.
    return Mensagem.isEmpty();
}

QString textoErroMonitoramento(const std::exception& e)
{
    // An Error carries its text as a QString and needs no conversion; other exceptions give bytes,
    // read in the local 8-bit encoding.
    if (const auto* k = dynamic_cast<const Error*>(&e))
        return k->message();
    return QString::fromLocal8Bit(e.what());
}

// ---- the trip from the shipment

const QDateTime& dataHoraZero()
{
    // This value stands for "no date" throughout: null and invalid columns become it, and
    // gerarViagemRomaneio skips it when it looks for the trip's period. Testing for a missing date
    // means comparing with it, not calling isValid(), because it is a valid date-time.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// A date-time column: its wall-clock value; the date-time 0 when null.
QDateTime dataHoraMonitoramento(const db::Field& f)
{
    if (f.isNull())
        return dataHoraZero();
    const QDateTime d = f.asDateTime();
    // Rebuilding from date and time drops any zone the column's value carries, so all the
    // date-times compared in this code are plain wall-clock values of the same kind.
    return d.isValid() ? QDateTime(d.date(), d.time()) : dataHoraZero();
}

DecimalSoap decimalMonitoramento(const db::Field& f) { return DecimalSoap::deNumero(f.isNull() ? 0.0 : f.asFloat()); }

// A sum held as a floating-point value, with one decimal and a point ("0.0").
DecimalSoap somaMonitoramento(double soma) { return DecimalSoap::deTexto(QString::number(soma, 'f', 1)); }

// Null gives an empty text, not "0", so a missing code cannot be taken for code zero. Going
// through qint64 drops any fraction and keeps long keys out of exponent form: 1234567 gives
// "1234567".
QString inteiroComoTextoMonitoramento(const db::Field& f) { return f.isNull() ? QString() : QString::number(qint64(f.asFloat())); }

QString campoTextoMonitoramento(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }
// Here null becomes 0, unlike the text form above, so a caller cannot tell a null column from a
// stored zero.
qint64 campoInteiroMonitoramento(db::Query& q, const char* nome)
{
    const db::Field& f = q.fieldByName(QLatin1String(nome));
    return f.isNull() ? 0 : qint64(f.asFloat());
}

// Text joined by a blank, as the system's SQL concatenation does with nulls as empty texts.
QString juntaComEspacoMonitoramento(const QString& a, const QString& b) { return a + QLatin1Char(' ') + b; }

// The shipment set: the shipment itself unless it has transhipments, and the shipments carried
// over into it.
const char* const kConjuntoRomaneios =
    "(SELECT RS.SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO RS"
    "  WHERE (RS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND NVL(RS.POSSUI_ROMANEIO_TRANSBORDO, 0) = 0)"
    "     OR (RS.SEQUENCIAL_ROMANEIO_MESTRE = :sequencial_romaneio AND RS.TRANSBORDO_CARGA = 1))";

// One context serves one trip. gerarNotasEntrega adds each invoice to valorViagem, so reusing a
// context for a second trip would start its total at the first one's value. agora must be set
// before the deliveries are generated, since the items count their days from it.
struct ContextoViagemMonitoramento {
    double sequencialRomaneio = 0;
    QDateTime agora;              // the server's date and time, for the days of validity
    double valorViagem = 0;
};

// Adds one invoice's items to its record. The gross weight is not on the invoice item, so the
// query joins a summary of the invoice's order by product (subquery R), and the loop picks the
// weight from its columns.
void gerarItensNota(RegistroSoap& nota, double sequencialNotaSaida, const ContextoViagemMonitoramento& ctx)
{
    db::Query q(kBaseMonitoramento);
    // PESO_EMBARQUE is the gross weight by the order item: mode 'B' takes the stored gross weight,
    // other modes add packaging to the net weight unless the classification is 'CCO'. With net 50,
    // 5 inner packs of 0.1, a package of 0.5, no production tare and 10 units, it is 50 + (0.5 +
    // 0.5) * 10 = 60. The join on R is a left one, so a product missing from the order still gives
    // its item. QTDE_REG repeats the row count on each row, which lets the list reserve its room
    // before the first entry is read.
    q.sql() << "SELECT COUNT(*) OVER () QTDE_REG, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO UNIDADE, I.QUANTIDADE,"
            << "       I.VALOR_UNITARIO, I.PESO, R.SEQUENCIAL_PRODUTO PRODUTO_RESUMO, R.DATA_PRODUCAO, R.DATA_VALIDADE,"
            << "       R.PESO_LOTE, R.PESO_EMBARQUE, R.TARA_1, R.TARA_2"
            << "  FROM KAVRO_VEN.ITEM_SAIDA_PRODUTO I"
            << "  JOIN KAVRO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
            << "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
            << "  JOIN KAVRO_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = NVL(I.CODIGO_UNIDADE_MEDIDA, P.CODIGO_UNIDADE_MEDIDA)"
            << "  LEFT JOIN (SELECT IP.SEQUENCIAL_PRODUTO,"
            << "                    MIN(L.DATA_PRODUCAO) DATA_PRODUCAO,"
            << "                    MIN(L.DATA_VALIDADE) DATA_VALIDADE,"
            << "                    SUM(NVL(IPL.PESO, 0)) PESO_LOTE,"
            << "                    SUM(CASE WHEN IP.MODO_EMBARQUE = 'B' THEN IP.QUANTIDADE_PESO_BRUTO"
            << "                             ELSE NVL(IP.QUANTIDADE_PESO, 0)"
            << "                                + CASE WHEN PP.TIPO_CLASSIFICACAO = 'CCO' THEN 0"
            << "                                       ELSE (NVL(PP.EMBALAGEM_INDIVIDUAL, 0) * NVL(PP.QUANTIDADE_EMBALAGEM, 0)"
            << "                                             + NVL(E.PESO, 0) + NVL(PP.TARA_PRODUCAO, 0)) * IP.QUANTIDADE_FATURAR"
            << "                                  END"
            << "                        END) PESO_EMBARQUE,"
            << "                    SUM(L.TARA_TOTAL) TARA_1,"
            << "                    SUM(NVL(L.QUANTIDADE, 0) * NVL(PP.EMBALAGEM_INDIVIDUAL, 0) + NVL(E.PESO, 0)"
            << "                        + NVL(PP.EMBALAGEM_COLETIVA, 0)) TARA_2"
            << "               FROM KAVRO_VEN.ITEM_PEDIDO IP"
            << "               JOIN KAVRO_VEN.PRODUTO PP ON PP.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
            << "               LEFT JOIN KAVRO_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = PP.ID_EMBALAGEM"
            << "               LEFT JOIN KAVRO_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
            << "               LEFT JOIN KAVRO_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
            << "              WHERE IP.SEQUENCIAL_PEDIDO = (SELECT NP.SEQUENCIAL_PEDIDO FROM KAVRO_MAT.NOTA_SAIDA NP"
            << "                                             WHERE NP.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA)"
            << "              GROUP BY IP.SEQUENCIAL_PRODUTO) R ON R.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
            << " WHERE I.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"
            << "   AND N.SITUACAO = 'I'"
            << " ORDER BY I.ID_ITEM_SAIDA_PRODUTO";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsFloat(sequencialNotaSaida);
    q.open();
    // An invoice without rows still gets its list assigned, because the writer leaves out a list
    // that was never assigned. The empty test comes first as there is no row to read QTDE_REG
    // from.
    std::vector<RegistroSoap>& itens = nota.defineLista("Itens", q.isEmpty() ? 0 : int(campoInteiroMonitoramento(q, "QTDE_REG")));
    int linha = 0;
    for (; !q.eof(); q.next()) {
        itens.emplace_back(kTipoItem);
        // The reference holds until the next emplace_back on the list, which may move the entries,
        // so it must not outlive its turn of the loop.
        RegistroSoap& item = itens.back();
        item.defineInteiro("Sequencia", ++linha);
        item.defineTexto("Codigo", campoTextoMonitoramento(q, "CODIGO_PRODUTO"));
        item.defineTexto("Descricao", campoTextoMonitoramento(q, "DESCRICAO"));
        item.defineTexto("Unidade", campoTextoMonitoramento(q, "UNIDADE"));
        item.defineDecimal("Quantidade", decimalMonitoramento(q.fieldByName(QStringLiteral("QUANTIDADE"))));
        item.defineDecimal("ValorUnitario", decimalMonitoramento(q.fieldByName(QStringLiteral("VALOR_UNITARIO"))));
        const DecimalSoap peso = decimalMonitoramento(q.fieldByName(QStringLiteral("PESO")));
        item.defineDecimal("PesoUnitario", peso);
        item.defineDecimal("PesoTotalLiquido", peso);

        double bruto = 0;
        const bool temResumo = !q.fieldByName(QStringLiteral("PRODUTO_RESUMO")).isNull();
        // With a weight from the lots, the tare is added to it: lots of 100 and TARA_1 of 3.5 give
        // 103.5, and when TARA_1 is null a TARA_2 of 2 gives 102. Without lot weight (a sum of 0)
        // the order's PESO_EMBARQUE is taken alone. A product that has no summary row keeps 0.
        if (temResumo) {
            const db::Field& pesoLote = q.fieldByName(QStringLiteral("PESO_LOTE"));
            const db::Field& embarque = q.fieldByName(QStringLiteral("PESO_EMBARQUE"));
            const db::Field& tara1 = q.fieldByName(QStringLiteral("TARA_1"));
            const db::Field& tara2 = q.fieldByName(QStringLiteral("TARA_2"));
            const double lote = pesoLote.isNull() ? 0 : pesoLote.asFloat();
            if (lote == 0)
                bruto = embarque.isNull() ? 0 : embarque.asFloat();
            else if (!tara1.isNull())
                bruto = tara1.asFloat() + lote;
            else if (!tara2.isNull())
                bruto = tara2.asFloat() + lote;
        }
        item.defineDecimal("PesoTotalBruto", DecimalSoap::deNumero(bruto));
        item.defineDecimal("PesoLiquidoUnitario", DecimalSoap::deNumero(0));
        item.defineDecimal("CubagemUnitaria", DecimalSoap::deNumero(0));
        // A blank is an assigned text, so the element goes out; a text never defined would be left
        // out of the request. The other " " values of the trip and its invoices work the same way.
        item.defineTexto("Lote", QStringLiteral(" "));
        const db::Field& validade = q.fieldByName(QStringLiteral("DATA_VALIDADE"));
        item.defineDataHora("ValidoAte", dataHoraMonitoramento(validade));
        item.defineDataHora("FabricadoEm", dataHoraMonitoramento(q.fieldByName(QStringLiteral("DATA_PRODUCAO"))));
        qint64 dias = 0;
        // A null date must not reach the division: it would count from 1899 and give a large
        // negative number. From 10 May 18:00 to 12 May 00:00 there are 108000 s, which gives 1
        // day; to 10 May 00:00 there are -64800 s, which gives 0, so a product that expired less
        // than a day ago still shows 0.
        if (!validade.isNull())
            dias = ctx.agora.secsTo(dataHoraMonitoramento(validade)) / 86400;   // truncated towards zero
        item.defineInteiro("DiasValidade", dias);
    }
}

// One invoice row held in memory. The rows are read completely first because each invoice carries
// the latest estimate of them all, and because gerarItensNota runs a query of its own per invoice.
// Gross weight and value are kept twice: as double for the sums and as DecimalSoap for the
// message.
struct LinhaNotaMonitoramento {
    double sequencialNotaSaida = 0;
    qint64 sequencia = 0;
    QString numero, serie, referencia, observacoes, codigoVendedor, nomeVendedor, foneVendedor, emailVendedor;
    QDateTime estimativa;
    double pesoBruto = 0, valor = 0;
    DecimalSoap peso, pesoLiquido, valorTotal;
};

// The invoices of one delivery: those of its place's orders, or, for a client's delivery, those of
// the client's orders without a place. An invoice belongs to one delivery only.
void gerarNotasEntrega(RegistroSoap& entrega, double sequencialLocalEntrega, double codigoCliente, ContextoViagemMonitoramento& ctx)
{
    db::Query q(kBaseMonitoramento);
    // The two branches exclude each other. With place 15 the order must have that place, whoever
    // its client is; with place 0 the first branch cannot match and the order must have no place
    // and belong to codigo_cliente. Dropping the test for 0 from the second branch would put a
    // client's invoices without a place under each of the place deliveries too.
    q.sql() << "SELECT COUNT(*) OVER () QTDE_REG, N.SEQUENCIAL_NOTA_SAIDA, P.ORDEM_CARREGAMENTO, N.NOTA_SAIDA, N.SERIE,"
            << "       C.RAZAO_SOCIAL, NVL(P.DATA_ENTREGA, N.DATA_SAIDA) DATA_ESTIMATIVA, N.PESO_BRUTO, N.PESO_LIQUIDO,"
            << "       N.VALOR_TOTAL, N.OBSERVACOES_CORPO, N.OBSERVACOES_ADICIONAIS, P.CODIGO_REPRESENTANTE,"
            << "       R.RAZAO_SOCIAL NOME_REPRESENTANTE, R.FONE FONE_REPRESENTANTE, R.E_MAIL EMAIL_REPRESENTANTE"
            << "  FROM KAVRO_MAT.NOTA_SAIDA N"
            << "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"
            << "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
            << "  JOIN KAVRO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
            << " WHERE N.SITUACAO = 'I'"
            << "   AND N.SEQUENCIAL_ROMANEIO IN " << kConjuntoRomaneios
            << "   AND ((NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 AND P.SEQUENCIAL_LOCAL_ENTREGA = :sequencial_local_entrega)"
            << "     OR (NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) = 0 AND :sequencial_local_entrega = 0"
            << "         AND P.CODIGO_CLIENTE = :codigo_cliente))";
    // The shipment set names this parameter twice in the SQL; it is set once, by name. The set
    // must be the one gerarEntregas uses, or deliveries and invoices would come from different
    // shipments.
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(ctx.sequencialRomaneio);
    q.paramByName(QStringLiteral("sequencial_local_entrega")).setAsFloat(sequencialLocalEntrega);
    q.paramByName(QStringLiteral("codigo_cliente")).setAsFloat(codigoCliente);
    q.open();

    std::vector<LinhaNotaMonitoramento> linhas;
    linhas.reserve(q.isEmpty() ? 0 : size_t(campoInteiroMonitoramento(q, "QTDE_REG")));
    QDateTime ultima;
    for (; !q.eof(); q.next()) {
        LinhaNotaMonitoramento l;
        l.sequencialNotaSaida = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
        l.sequencia = campoInteiroMonitoramento(q, "ORDEM_CARREGAMENTO");
        l.numero = inteiroComoTextoMonitoramento(q.fieldByName(QStringLiteral("NOTA_SAIDA")));
        l.serie = campoTextoMonitoramento(q, "SERIE");
        l.referencia = campoTextoMonitoramento(q, "RAZAO_SOCIAL");
        l.estimativa = dataHoraMonitoramento(q.fieldByName(QStringLiteral("DATA_ESTIMATIVA")));
        // A default QDateTime is invalid, so the first row sets the value and later rows replace
        // it when they are later. A null date is the date-time 0 and wins only when no row has a
        // later one.
        if (!ultima.isValid() || l.estimativa > ultima)
            ultima = l.estimativa;
        const db::Field& pesoBruto = q.fieldByName(QStringLiteral("PESO_BRUTO"));
        const db::Field& valor = q.fieldByName(QStringLiteral("VALOR_TOTAL"));
        l.pesoBruto = pesoBruto.isNull() ? 0 : pesoBruto.asFloat();
        l.valor = valor.isNull() ? 0 : valor.asFloat();
        l.peso = decimalMonitoramento(pesoBruto);
        l.pesoLiquido = decimalMonitoramento(q.fieldByName(QStringLiteral("PESO_LIQUIDO")));
        l.valorTotal = decimalMonitoramento(valor);
        l.observacoes = juntaComEspacoMonitoramento(campoTextoMonitoramento(q, "OBSERVACOES_CORPO"), campoTextoMonitoramento(q, "OBSERVACOES_ADICIONAIS"));
        l.codigoVendedor = inteiroComoTextoMonitoramento(q.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")));
        l.nomeVendedor = campoTextoMonitoramento(q, "NOME_REPRESENTANTE");
        l.foneVendedor = campoTextoMonitoramento(q, "FONE_REPRESENTANTE");
        l.emailVendedor = campoTextoMonitoramento(q, "EMAIL_REPRESENTANTE");
        linhas.push_back(std::move(l));
    }
    q.close();

    // Reserving the exact count keeps the entries from being moved while the loop fills them.
    std::vector<RegistroSoap>& notas = entrega.defineLista("NotasFiscais", int(linhas.size()));
    double somaPeso = 0, somaValor = 0;
    const QString branco = QStringLiteral(" ");
    for (const LinhaNotaMonitoramento& l : linhas) {
        notas.emplace_back(kTipoNotaFiscal);
        RegistroSoap& nota = notas.back();
        nota.defineInteiro("Sequencia", l.sequencia);
        nota.defineTexto("Numero", l.numero);
        // The service takes the series as a number: " 1 " gives 1, while a series with letters
        // such as "U" does not convert and gives 0.
        nota.defineInteiro("Serie", l.serie.trimmed().toLongLong());
        nota.defineTexto("TipoOperacao", QStringLiteral("E"));
        nota.defineTexto("Referencia", l.referencia);
        // Start and end both take the delivery's latest estimate, not the invoice's own: invoices
        // for 10 and 12 May both go out with 12 May.
        nota.defineDataHora("EstimativaInicio", ultima);
        nota.defineDataHora("EstimativaFim", ultima);
        nota.defineDecimal("Peso", l.peso);
        nota.defineDecimal("PesoLiquido", l.pesoLiquido);
        nota.defineDecimal("Cubagem", DecimalSoap::deNumero(0));
        nota.defineDecimal("Valor", l.valorTotal);
        nota.defineTexto("Observacoes", l.observacoes);
        nota.defineTexto("CodigoVendedor", l.codigoVendedor);
        for (const char* campo : {"CodigoPromotor", "CodigoSupervisor", "CodigoGerente"})
            nota.defineTexto(campo, branco);
        nota.defineTexto("NomeVendedor", l.nomeVendedor);
        nota.defineTexto("FoneVendedor", l.foneVendedor);
        nota.defineTexto("EmailVendedor", l.emailVendedor);
        for (const char* campo : {"NomeSupervisor", "FoneSupervisor", "EmailSupervisor", "NomePromotor", "FonePromotor",
                                  "EmailPromotor", "NomeGerente", "FoneGerente", "EmailGerente"})
            nota.defineTexto(campo, branco);
        // Called with the invoice's own key, and after the cursor of the invoices was closed. The
        // record it fills lies in the list, which does not grow during the call.
        gerarItensNota(nota, l.sequencialNotaSaida, ctx);
        nota.defineInteiro("DivisaoEmpresarial", 1);
        // The first two sums belong to this delivery and start at 0 on each call; the one in ctx
        // runs on over the whole trip.
        somaPeso += l.pesoBruto;
        somaValor += l.valor;
        ctx.valorViagem += l.valor;
    }
    // The delivery's totals are rounded to one decimal here, while ctx keeps the unrounded sum.
    // Two deliveries of 10.04 each go out as "10.0", and the trip's value is 20.08, written
    // "20.1", so the trip need not equal the sum of its written deliveries. A delivery without
    // invoices gets "0.0".
    entrega.defineDecimal("Valor", somaMonitoramento(somaValor));
    entrega.defineDecimal("Peso", somaMonitoramento(somaPeso));
}

// One delivery row held in memory, for the same reasons as an invoice row. codigoCliente and
// sequencialLocalEntrega are not written to the message: they are the key with which
// gerarNotasEntrega finds the delivery's invoices.
struct LinhaEntregaMonitoramento {
    qint64 sequencia = 0;
    QString codigo, referencia, endereco, bairro, cidade;
    DecimalSoap latitude, longitude;
    QDateTime estimativa;
    double codigoCliente = 0, sequencialLocalEntrega = 0;
};

// Groups the shipment's orders into deliveries and lets gerarNotasEntrega fill each one. The
// trip's value grows in ctx as a side effect, so the caller can read it only after this returns.
void gerarEntregas(RegistroSoap& viagem, ContextoViagemMonitoramento& ctx)
{
    db::Query q(kBaseMonitoramento);
    // The letter in AGRUPAMENTO keeps the two kinds of key apart: client 7 without a place is 'C7'
    // and place 7 is 'L7'. The MAX picks one value where a group's orders differ, such as the
    // highest loading order, or one of several clients sharing a place; that client is then not
    // used to find invoices, as the place decides. An order whose place has no LOCAL_ENTREGA row
    // is still grouped by the place but shows the client's address. The final order by AGRUPAMENTO
    // settles deliveries with equal SEQUENCIA.
    q.sql() << "SELECT COUNT(*) OVER () QTDE_REG, X.AGRUPAMENTO, MAX(X.SEQUENCIA) SEQUENCIA, MAX(X.CODIGO) CODIGO,"
            << "       MAX(X.REFERENCIA) REFERENCIA, MAX(X.LATITUDE) LATITUDE, MAX(X.LONGITUDE) LONGITUDE,"
            << "       MAX(X.DATA_ESTIMATIVA) DATA_ESTIMATIVA, MAX(X.ENDERECO) ENDERECO, MAX(X.NUMERO) NUMERO,"
            << "       MAX(X.BAIRRO) BAIRRO, MAX(X.CIDADE) CIDADE, MAX(X.CODIGO_CLIENTE) CODIGO_CLIENTE,"
            << "       MAX(X.SEQUENCIAL_LOCAL_ENTREGA) SEQUENCIAL_LOCAL_ENTREGA"
            << "  FROM (SELECT"
            << "       /*o campo agrupamento foi criado para agrupar pois no xml de envio existe uma */"
            << "       /* tag agrupando por entregas que deverá conter as notas referentes aquele local de entrega */"
            << "       /* e caso não possua local de entrega cadastrado o local de entrega será o próprio endereco do cliente*/"
            << "               CASE WHEN NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) = 0 THEN 'C' || P.CODIGO_CLIENTE"
            << "                    ELSE 'L' || P.SEQUENCIAL_LOCAL_ENTREGA END AGRUPAMENTO,"
            << "               P.ORDEM_CARREGAMENTO SEQUENCIA,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CGC ELSE LE.CODIGO_LOCAL END CODIGO,"
            << "               C.RAZAO_SOCIAL REFERENCIA,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LATITUDE ELSE LE.LATITUDE END LATITUDE,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.LONGITUDE ELSE LE.LONGITUDE END LONGITUDE,"
            << "               NVL(P.DATA_ENTREGA, N.DATA_SAIDA) DATA_ESTIMATIVA,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO ELSE LE.ENDERECO END ENDERECO,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.NUMERO ELSE LE.NUMERO END NUMERO,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE LE.BAIRRO END BAIRRO,"
            << "               CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CIDADE ELSE LE.CIDADE END CIDADE,"
            << "               P.CODIGO_CLIENTE,"
            << "               NVL(P.SEQUENCIAL_LOCAL_ENTREGA, 0) SEQUENCIAL_LOCAL_ENTREGA"
            << "          FROM KAVRO_MAT.NOTA_SAIDA N"
            << "          JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"
            << "          JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
            << "          LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
            << "         WHERE N.SITUACAO = 'I'"
            << "           AND P.SEQUENCIAL_ROMANEIO IN " << kConjuntoRomaneios << ") X"
            << " GROUP BY X.AGRUPAMENTO"
            << " ORDER BY SEQUENCIA, X.AGRUPAMENTO";
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(ctx.sequencialRomaneio);
    q.open();

    std::vector<LinhaEntregaMonitoramento> linhas;
    linhas.reserve(q.isEmpty() ? 0 : size_t(campoInteiroMonitoramento(q, "QTDE_REG")));
    QDateTime ultima;
    for (; !q.eof(); q.next()) {
        LinhaEntregaMonitoramento l;
        l.sequencia = campoInteiroMonitoramento(q, "SEQUENCIA");
        l.codigo = campoTextoMonitoramento(q, "CODIGO");
        l.referencia = campoTextoMonitoramento(q, "REFERENCIA");
        l.latitude = decimalMonitoramento(q.fieldByName(QStringLiteral("LATITUDE")));
        l.longitude = decimalMonitoramento(q.fieldByName(QStringLiteral("LONGITUDE")));
        l.estimativa = dataHoraMonitoramento(q.fieldByName(QStringLiteral("DATA_ESTIMATIVA")));
        if (!ultima.isValid() || l.estimativa > ultima)
            ultima = l.estimativa;
        l.endereco = juntaComEspacoMonitoramento(campoTextoMonitoramento(q, "ENDERECO"), campoTextoMonitoramento(q, "NUMERO"));
        l.bairro = campoTextoMonitoramento(q, "BAIRRO");
        l.cidade = campoTextoMonitoramento(q, "CIDADE");
        l.codigoCliente = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat();
        l.sequencialLocalEntrega = q.fieldByName(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")).asFloat();
        linhas.push_back(std::move(l));
    }
    // Closed before the second loop, where gerarNotasEntrega opens its own queries for each
    // delivery.
    q.close();

    std::vector<RegistroSoap>& entregas = viagem.defineLista("Entregas", int(linhas.size()));
    for (const LinhaEntregaMonitoramento& l : linhas) {
        entregas.emplace_back(kTipoEntrega);
        RegistroSoap& e = entregas.back();
        e.defineInteiro("Sequencia", l.sequencia);
        e.defineTexto("Codigo", l.codigo);
        e.defineTexto("Referencia", l.referencia);
        e.defineDecimal("Latitude", l.latitude);
        e.defineDecimal("Longitude", l.longitude);
        // The latest estimate of all deliveries goes to each one, as both start and end; the
        // delivery's own date only takes part in finding it.
        e.defineDataHora("EstimativaInicio", ultima);
        e.defineDataHora("EstimativaFim", ultima);
        e.defineDecimal("Cubagem", DecimalSoap::deNumero(0));
        e.defineTexto("Endereco", l.endereco);
        e.defineTexto("Bairro", l.bairro);
        e.defineTexto("Cidade", l.cidade);
        // Must follow the list entry's creation, as it writes NotasFiscais, Valor and Peso into
        // that entry. A place key of 0 makes it select by client instead.
        gerarNotasEntrega(e, l.sequencialLocalEntrega, l.codigoCliente, ctx);
    }
}

// ---- the text copies

QString valorCopiaMonitoramento(const ElementoSoap& el, const RegistroSoap::Valor& v)
{
    // The text of one value for the stored copy, which is not the text sent. An unassigned integer
    // shows "0" and an unassigned flag "False", while an unassigned decimal or date-time is empty.
    switch (el.tipo) {
    case TipoElementoSoap::Texto: return v.texto;
    case TipoElementoSoap::Inteiro:
    case TipoElementoSoap::Longo:
    case TipoElementoSoap::Curto:
    case TipoElementoSoap::Byte: return QString::number(v.inteiro);
    case TipoElementoSoap::Flag: return v.inteiro != 0 ? QStringLiteral("True") : QStringLiteral("False");
    // Passing through double drops trailing zeros: a total sent as "150.0" stands in the copy as
    // "150".
    case TipoElementoSoap::Decimal: return v.atribuido ? decimalCurto(v.decimal.valor()) : QString();
    case TipoElementoSoap::DataHora:
        if (!v.atribuido || !v.dataHora.isValid())
            return {};
        // The wall-clock value is taken as UTC, as the "Z" of the message marks it, and shown in
        // the machine's local time: 12:00 on a machine at UTC-3 is copied as 09:00.
        return QDateTime(v.dataHora.date(), v.dataHora.time(), QTimeZone::utc()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TipoElementoSoap::Lista:
    case TipoElementoSoap::Registro: return {};
    }
    return {};
}

bool listaDaViagem(const ElementoSoap& el)
{
    // The types are told apart by the address of their table, not by name. Lists of other types
    // are copied as an empty element, so a new list of the trip must be added here for its entries
    // to appear in the copy.
    return el.item == &kTipoEntrega || el.item == &kTipoNotaFiscal || el.item == &kTipoItem;
}

} // namespace

QString nomeServico(TServico servico)
{
    // The name builds the copy's element names, so it must match the service's operation. A new
    // TServico value would come out as "CancelarViagem" until it gets a case here.
    return servico == TServico::ImportarViagem ? QStringLiteral("ImportarViagem") : QStringLiteral("CancelarViagem");
}

// Fills the trip in a fixed order: the header from one query, then the deliveries with their
// invoices, then the value and the period, which are derived from the deliveries just built.
void gerarViagemRomaneio(RegistroSoap& Viagem, double SequencialRomaneio)
{
    ContextoViagemMonitoramento ctx;
    ctx.sequencialRomaneio = SequencialRomaneio;

    db::Query q(kBaseMonitoramento);
    // Company, sales region, postal code, city and parameters are inner joins: if one of them is
    // missing the query is empty. Driver, phone and weighing are optional and give empty texts or
    // a weight of 0.
    q.sql() << "SELECT R.SEQUENCIAL_ROMANEIO, E.CGC, R.SEQUENCIAL_TRANSPORTADORA, CI.CODIGO_MUNICIPIO_IBGE,"
            << "       R.SEQUENCIAL_REGIAO_VENDA, RV.NOME NOME_REGIAO, PA.TEMPERATURA_MINIMA, PA.TEMPERATURA_MAXIMA,"
            << "       F.NOME NOME_MOTORISTA, R.PLACA_VEICULO, EN.FONE FONE_MOTORISTA, PA.TIPO_MONITORAMENTO, PE.PESO_BRUTO"
            << "  FROM KAVRO_VEN.ROMANEIO R"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
            << "  JOIN KAVRO_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA"
            << "  JOIN KAVRO_FIN.CEP CP ON CP.CEP = E.CEP"
            << "  JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE"
            << "  JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA"
            << "  LEFT JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_PEC.PESAGEM PE ON PE.ID_PESAGEM = R.ID_PESAGEM"
            << " WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio";
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(SequencialRomaneio);
    q.open();
    // Returns with no element of Viagem assigned, not even the list of deliveries.
    if (q.isEmpty())
        return;

    const QString branco = QStringLiteral(" ");
    Viagem.defineTexto("Identificador", inteiroComoTextoMonitoramento(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))));
    for (const char* campo : {"IdCliente", "IdEmbarcador", "IdUnidade", "IdCooperativa"})
        Viagem.defineInteiro(campo, 0);
    Viagem.defineTexto("CNPJUnidade", campoTextoMonitoramento(q, "CGC"));
    Viagem.defineInteiro("IdTransportadora", campoInteiroMonitoramento(q, "SEQUENCIAL_TRANSPORTADORA"));
    Viagem.defineTexto("CodigoOrigem", inteiroComoTextoMonitoramento(q.fieldByName(QStringLiteral("CODIGO_MUNICIPIO_IBGE"))));
    Viagem.defineTexto("Origem", branco);
    Viagem.defineTexto("CodigoDestino", inteiroComoTextoMonitoramento(q.fieldByName(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"))));
    Viagem.defineTexto("Destino", campoTextoMonitoramento(q, "NOME_REGIAO"));
    Viagem.defineInteiro("TemperaturaMinima", campoInteiroMonitoramento(q, "TEMPERATURA_MINIMA"));
    Viagem.defineInteiro("TemperaturaMaxima", campoInteiroMonitoramento(q, "TEMPERATURA_MAXIMA"));
    Viagem.defineTexto("Produto", branco);
    Viagem.defineTexto("Observacoes", branco);
    Viagem.defineTexto("Motorista", campoTextoMonitoramento(q, "NOME_MOTORISTA"));
    Viagem.defineTexto("Placa", campoTextoMonitoramento(q, "PLACA_VEICULO"));
    Viagem.defineTexto("FoneMotorista", campoTextoMonitoramento(q, "FONE_MOTORISTA"));
    Viagem.defineTexto("Tipo", campoTextoMonitoramento(q, "TIPO_MONITORAMENTO"));
    Viagem.defineDecimal("Peso", decimalMonitoramento(q.fieldByName(QStringLiteral("PESO_BRUTO"))));
    Viagem.defineDecimal("Cubagem", DecimalSoap::deNumero(0));
    Viagem.defineInteiro("ViagemPrioritaria", 0);
    q.close();

    // Read once, so the validity days of all items count from the same instant, and from the
    // database server's clock rather than this machine's.
    ctx.agora = core::dataServidor();
    // Drops any zone the same way dataHoraMonitoramento does, so that secsTo compares two
    // wall-clock values and no zone offset shifts the count of days.
    ctx.agora = QDateTime(ctx.agora.date(), ctx.agora.time());
    gerarEntregas(Viagem, ctx);
    Viagem.defineDecimal("Valor", somaMonitoramento(ctx.valorViagem));

    // Earliest start and latest end over the deliveries, with the date-time 0 meaning "none yet".
    // Deliveries without a date are skipped, since 1899 would otherwise win as the start.
    // gerarEntregas writes one instant into all of them, so both ends come out equal to it; with
    // no dated delivery both stay at the date-time 0.
    QDateTime inicio = dataHoraZero(), fim = dataHoraZero();
    for (const RegistroSoap& e : Viagem.lista("Entregas")) {
        const QDateTime& ei = e.dataHora("EstimativaInicio");
        const QDateTime& ef = e.dataHora("EstimativaFim");
        if (ei != dataHoraZero() && (inicio == dataHoraZero() || ei < inicio))
            inicio = ei;
        if (ef != dataHoraZero() && (fim == dataHoraZero() || ef > fim))
            fim = ef;
    }
    Viagem.defineDataHora("EstimativaInicio", inicio);
    Viagem.defineDataHora("EstimativaFim", fim);
}

// Adds the record as one element under Pai and calls itself for the entries of the trip's lists.
// It creates a child for each element of the type, assigned or not, whereas the message sent
// leaves out what its presence rule says.
void serializarObjetoXML(pugi::xml_node Pai, const RegistroSoap& Objeto, TServico Servico, bool Resposta)
{
    // The reply's record is named after the operation ("ImportarViagemResponse"); other records
    // take their type's name. Entries are written with Resposta false, so the response name stays
    // on the outer record.
    const QByteArray nome = Resposta ? (nomeServico(Servico) + QStringLiteral("Response")).toUtf8() : QByteArray(Objeto.tipo().nome);
    pugi::xml_node no = Pai.append_child(nome.constData());
    const auto elementos = Objeto.tipo().elementos;
    for (size_t i = 0; i < elementos.size(); ++i) {
        const ElementoSoap& el = elementos[i];
        // Created before the value is read, so the element is present in its declared place even
        // when reading or converting the value fails.
        pugi::xml_node filho = no.append_child(el.nome);
        // The try covers one element at a time: a failure empties that element and the loop goes
        // on with the next, so the copy cannot stop the sending over a single value.
        try {
            const RegistroSoap::Valor& v = Objeto.valor(int(i));
            if (el.tipo == TipoElementoSoap::Lista) {
                if (listaDaViagem(el))
                    for (const RegistroSoap& entrada : v.lista)
                        serializarObjetoXML(filho, entrada, Servico, false);
                continue;
            }
            const QString texto = valorCopiaMonitoramento(el, v);
            if (!texto.isEmpty())
                filho.text().set(texto.toUtf8().constData());
        } catch (const std::exception&) {
            // an element that fails stays empty
            while (pugi::xml_node n = filho.first_child())
                filho.remove_child(n);
        }
    }
}

// Builds the copy kept on the shipment, not the message sent. A request holds Login, an empty
// Senha and the record; a reply holds the record alone, and Login is then ignored.
void gerarXMLEnvelope(const RegistroSoap& Objeto, const QString& Login, TServico Servico, bool Resposta, const QString& Namespace,
                      QString& XML)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("utf-8");
    pugi::xml_node env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap").set_value(soap::kEnvelopeSoap11);
    // pugixml treats a prefix as plain text and declares nothing itself, so the namespaces used by
    // the "soap:" names must be written here.
    env.append_attribute("xmlns:xsd").set_value(soap::kXmlSchema);
    env.append_attribute("xmlns:xsi").set_value(soap::kXmlSchemaInstance);
    pugi::xml_node body = env.append_child("soap:Body");
    const QString nomeOperacao = nomeServico(Servico) + (Resposta ? QStringLiteral("Response") : QString());
    pugi::xml_node op = body.append_child(nomeOperacao.toUtf8().constData());
    // As the default namespace it covers the operation and all the elements below it, which have
    // no prefix. The callers in this code pass the service's URL from the parameters.
    op.append_attribute("xmlns").set_value(Namespace.toUtf8().constData());
    if (!Resposta) {
        pugi::xml_node login = op.append_child("Login");
        if (!Login.isEmpty())
            login.text().set(Login.toUtf8().constData());
        op.append_child("Senha");   // the password is never written into a copy
    }
    serializarObjetoXML(op, Objeto, Servico, Resposta);
    XML = xml::documentXml(doc);
}

// Stores the outcome of a sending. Both texts are stored whatever the code, so a refused trip can
// be examined from its shipment row, and a new sending overwrites those of the one before.
void atualizarEnvioMonitoramento(const QString& XMLEnvio, const QString& XMLRetorno, int Codigo, double SequencialRomaneio)
{
    db::Query q(kBaseMonitoramento);
    q.sql() << "UPDATE KAVRO_VEN.ROMANEIO"
            << "   SET XML_ENVIO_MONITORAMENTO = :XML_ENVIO_MONITORAMENTO,"
            << "       XML_RETORNO_MONITORAMENTO = :XML_RETORNO_MONITORAMENTO,"
            << "       STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO,"
            << "       DATA_ENVIO_MONITORAMENTO = :DATA_ENVIO_MONITORAMENTO,"
            << "       USUARIO_ENVIO_MONITORAMENTO = :USUARIO_ENVIO_MONITORAMENTO,"
            << "       PROTOCOLO_ENVIO_MONI = :PROTOCOLO_ENVIO_MONI"
            << " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";
    q.paramByName(QStringLiteral("XML_ENVIO_MONITORAMENTO")).setAsString(XMLEnvio);
    q.paramByName(QStringLiteral("XML_RETORNO_MONITORAMENTO")).setAsString(XMLRetorno);
    db::Param& data = q.paramByName(QStringLiteral("DATA_ENVIO_MONITORAMENTO"));
    db::Param& usuario = q.paramByName(QStringLiteral("USUARIO_ENVIO_MONITORAMENTO"));
    db::Param& protocolo = q.paramByName(QStringLiteral("PROTOCOLO_ENVIO_MONI"));
    // The service's Id doubles as the success mark. Id 1234 stores status 'A', the server's time,
    // the user and protocol 1234; 0 or a negative Id stores 'P' and none of the three.
    if (Codigo > 0) {
        q.paramByName(QStringLiteral("STATUS_MONITORAMENTO")).setAsString(QStringLiteral("A"));
        data.setAsDateTime(core::dataServidor());
        usuario.setAsString(core::usuarioAtual());
        protocolo.setAsInteger(Codigo);
    } else {
        q.paramByName(QStringLiteral("STATUS_MONITORAMENTO")).setAsString(QStringLiteral("P"));
        // These parameters get a type but no value, because a refused sending has no date, user or
        // protocol to record.
        data.setDataType(db::FieldType::DateTime);
        usuario.setDataType(db::FieldType::String);
        protocolo.setDataType(db::FieldType::Integer);
    }
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
    q.execSql();
}

void atualizarCancelamentoMonitoramento(int Codigo, double SequencialRomaneio)
{
    if (Codigo <= 0)
        return;   // a refused cancellation: the trip is still active at the service
    db::Query q(kBaseMonitoramento);
    // Touches the status and the cancellation columns only, so the texts, date, user and protocol
    // of the original sending stay on the row.
    q.sql() << "UPDATE KAVRO_VEN.ROMANEIO"
            << "   SET STATUS_MONITORAMENTO = :STATUS_MONITORAMENTO,"
            << "       DATA_CANCELAMENTO_MONI = :DATA_CANCELAMENTO_MONI,"
            << "       USUARIO_CANCELAMENTO_MONI = :USUARIO_CANCELAMENTO_MONI"
            << " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";
    q.paramByName(QStringLiteral("STATUS_MONITORAMENTO")).setAsString(QStringLiteral("C"));
    q.paramByName(QStringLiteral("DATA_CANCELAMENTO_MONI")).setAsDateTime(core::dataServidor());
    q.paramByName(QStringLiteral("USUARIO_CANCELAMENTO_MONI")).setAsString(core::usuarioAtual());
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
    q.execSql();
}

namespace {

// Steps 1 to 3 of both routines: the parameters (an error reading them reaches the caller), Codigo −1,
// and whether the service is to be called.
bool preparaMonitoramento(double CodigoEmpresa, ParametrosMonitoramento& p, int& Codigo, QString& Mensagem)
{
    // Runs before the callers' try blocks, and Codigo is set after it: when the reading fails, the
    // exception leaves with Codigo as the caller passed it.
    p = parametrosMonitoramento(CodigoEmpresa);
    Codigo = -1;
    return parametrosValidos(p, Mensagem);
}

// The reply: its copy, its Id as the result code and the message "<Id> - <Mensagem>".
void leRetornoMonitoramento(const RegistroSoap& retorno, const ParametrosMonitoramento& p, TServico servico, QString& XMLRetorno,
                            int& Codigo, QString& Mensagem)
{
    // The copy comes first, so XMLRetorno is filled before code and message are derived. An Id of
    // 1234 with the message "OK" gives Codigo 1234 and "1234 - OK".
    gerarXMLEnvelope(retorno, p.usuario, servico, true, p.url, XMLRetorno);
    Codigo = int(retorno.inteiro("Id"));
    Mensagem = QString::number(Codigo) + QStringLiteral(" - ") + retorno.texto("Mensagem");
}

QString falhaEnvioMonitoramento(const std::exception& e) { return QStringLiteral("Falha no envio do XML. Erro: ") + textoErroMonitoramento(e); }

} // namespace

// Sends a shipment's trip: parameters, trip record, copy of the request, call, then copy and code
// of the reply, and the update when Atualizar asks for it. Success shows in Codigo > 0, not in an
// empty Mensagem, which is filled for an accepted trip too.
void TIntegracaoMonitoramento::enviarViagemMonitoramento(QString& XMLEnvio, QString& XMLRetorno, int& Codigo, double CodigoEmpresa,
                                                         double SequencialRomaneio, bool Atualizar, QString& Mensagem)
{
    // The results are cleared before anything can return or throw, so texts of an earlier call do
    // not survive. For Mensagem it is also a precondition of parametrosValidos.
    XMLEnvio.clear();
    XMLRetorno.clear();
    Mensagem.clear();
    ParametrosMonitoramento p;
    if (!preparaMonitoramento(CodigoEmpresa, p, Codigo, Mensagem))
        return;
    try {
        // the trip of a large shipment: two XML trees and texts of several MB, taken and freed again
        const LargeBuffersScope heap;
        const auto cliente = obterServicoViagem(p.url);
        RegistroSoap viagem(kTipoViagem);
        gerarViagemRomaneio(viagem, SequencialRomaneio);
        // Made before the call, so the caller has the request's copy in XMLEnvio even when the
        // sending fails.
        gerarXMLEnvelope(viagem, p.usuario, TServico::ImportarViagem, false, p.url, XMLEnvio);
        leRetornoMonitoramento(cliente->ImportarViagem(p.usuario, p.senha, viagem), p, TServico::ImportarViagem, XMLRetorno, Codigo,
                               Mensagem);
        // A refusal answered by the service is stored as well, but an exception above skips the
        // update and leaves the shipment's row as it was. If the update itself fails, Codigo still
        // holds the service's Id while Mensagem tells of the failure.
        if (Atualizar)
            atualizarEnvioMonitoramento(XMLEnvio, XMLRetorno, Codigo, SequencialRomaneio);
    } catch (const std::exception& e) {
        Mensagem = falhaEnvioMonitoramento(e);
    }
}

// Cancels a trip at the service with the cancellation code of the company's parameters. It follows
// the same steps as the sending, but no copy of the request is made, and the shipment's row
// changes only for a positive code.
void TIntegracaoMonitoramento::cancelarViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj,
                                                           double CodigoEmpresa, QString& XMLRetorno, int& Codigo, bool Atualizar,
                                                           QString& Mensagem)
{
    Mensagem.clear();
    XMLRetorno.clear();
    ParametrosMonitoramento p;
    if (!preparaMonitoramento(CodigoEmpresa, p, Codigo, Mensagem))
        return;
    try {
        const auto cliente = obterServicoViagem(p.url);
        leRetornoMonitoramento(cliente->CancelarViagem(p.usuario, p.senha, IdViagem, Identificador, Cnpj, p.codigoCancelamento), p,
                               TServico::CancelarViagem, XMLRetorno, Codigo, Mensagem);
        if (Atualizar) {
            bool ok = false;
            // Identificador is the shipment's number, as gerarViagemRomaneio writes it into the
            // trip. It is read by the system's locale, so "1.234" is 1234 where the point groups
            // thousands. The number is needed for the update alone and is read after the call: a
            // text that does not convert leaves Codigo with the service's answer and puts the
            // error in Mensagem.
            const double romaneio = QLocale::system().toDouble(Identificador.trimmed(), &ok);
            if (!ok)
                throw Error(QStringLiteral("\"%1\" não é um número de romaneio.").arg(Identificador));
            atualizarCancelamentoMonitoramento(Codigo, romaneio);
        }
    } catch (const std::exception& e) {
        Mensagem = falhaEnvioMonitoramento(e);
    }
}

void instalaIntegracaoMonitoramentoSoap()
{
    // Hands over a factory, not an object: each call of it makes a new instance, owned by whoever
    // receives the unique_ptr.
    instalaIntegracaoMonitoramento([] { return std::make_unique<TIntegracaoMonitoramento>(); });
}

} // namespace kavro::integrations
