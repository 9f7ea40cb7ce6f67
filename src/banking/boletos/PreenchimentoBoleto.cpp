/*
 * Turns one row of slip data into a filled TgbTitulo and the texts the caller keeps with it.
 * preencheBoleto reads the row through CamposBoleto, which hides whether a value comes from a
 * query or from a map, and works through numbered steps in which later ones may overwrite earlier
 * ones. On the way it fetches the observation template, and MarcadoresBoleto replaces its markers
 * one after another, recording in two flags which of them occurred. Those flags and the replaced
 * text feed the discount field, the result and the stored instruction lines. The bar code is asked
 * for last, once the title is filled.
 */
#include "banking/boletos/PreenchimentoBoleto.h"

#include "core/U_KAVRO_Texto.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"

#include <exception>

namespace kavro::banking::boletos {

// ---- rows ------------------------------------------------------------------------------------

QString CamposBoleto::texto(const QString& nome) const
{
    const QVariant v = valor(nome);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // The whole-number form matters beyond looks: preencheBoleto compares texts such as "320"
        // and "399" with what this returns, so a code held as the double 320.0 has to come out
        // without decimals. A value such as 12.5 fails the round trip through qint64 and keeps its
        // fraction.
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'f', -1);
    }
    default:
        return v.toString();
    }
}

double CamposBoleto::numero(const QString& nome) const { return db::convert::toFloat(valor(nome)); }
int CamposBoleto::inteiro(const QString& nome) const { return int(db::convert::toLargeInt(valor(nome))); }
QDate CamposBoleto::data(const QString& nome) const
{
    // Null is answered here with an invalid QDate, so the conversion runs for real values only and
    // callers can test isValid().
    const QVariant v = valor(nome);
    return v.isNull() ? QDate() : db::convert::toDate(v);
}

QVariant CamposConsulta::valor(const QString& nome) const
{
    // The field is looked up on each call and read from the row the query stands on, so the query
    // must stay on that row for the whole fill. The invalid QVariant for a column that is not
    // found counts as null in nulo(), texto() and data().
    const db::Field* f = consulta_.findField(nome);
    return f ? f->value() : QVariant();
}

// ---- markers ---------------------------------------------------------------------------------

namespace {

QString valorMarcador(double v, const char* mascara) { return format::formatFloat(QLatin1String(mascara), v); }

// A marker replaced everywhere it occurs by what `valor` gives; the text as it stood when that raises.
template <typename Valor>
QString trocaMarcador(const QString& s, QLatin1String marcador, Valor&& valor)
{
    // The value is computed only when the marker is there, so templates without it cost no
    // look-up. The match is case sensitive and includes the angle brackets.
    if (!s.contains(marcador))
        return s;
    try {
        QString r = s;
        // An empty value removes the marker from the text, whereas an exception leaves it visible.
        // Exceptions not derived from std::exception pass through to the caller.
        return r.replace(marcador, valor());
    } catch (const std::exception&) {
        return s;
    }
}

QString dataMarcador(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Text dates are tried as day/month/year first, on the first ten characters: "05/03/2024
    // 10:30" gives "05/03/2024". Other texts go on to the general conversion, but a blank one
    // stops here and gives an empty string.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        if (t.isEmpty())
            return {};
    }
    const QDate d = db::convert::toDate(v);
    // A conversion that answers an invalid date removes the marker; one that raises is caught in
    // trocaMarcador, which keeps it.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

QString MarcadoresBoleto::substituir(const QString& observacao)
{
    // Each step works on the result of the one before, so a value inserted early that itself held
    // a later marker would be replaced too. Keep the order if the results are to stay the same.
    QString s = observacao;
    s = substituirNumeroNota(s);
    s = substituirNumeroPedido(s);
    s = substituirCodigoClienteAgente(s);
    s = substituirValorAbatimento(s);
    s = substituirValorMultaTitulo(s);
    s = substituirDiasProtesto(s);
    s = substituirMulta(s);
    s = substituirMoraDiaria(s);
    s = substituirDesconto(s);
    s = substituirDataDesconto(s);
    s = substituirDataProtesto(s);
    return s;
}

QString MarcadoresBoleto::substituirNumeroNota(const QString& s)
{
    return trocaMarcador(s, QLatin1String("<numero nota>"), [&] {
        // The looked-up value goes through a one-entry CamposValores just to reuse texto(): a note
        // number held as 1234.0 prints as "1234", and Null gives an empty text that removes the
        // marker.
        CamposValores v;
        v.definir(QStringLiteral("N"), fontes.numeroNota(titulo.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))));
        return v.texto(QStringLiteral("N"));
    });
}

QString MarcadoresBoleto::substituirNumeroPedido(const QString& s)
{
    return trocaMarcador(s, QLatin1String("<numero pedido>"), [&] {
        CamposValores v;
        v.definir(QStringLiteral("N"), fontes.numeroPedido(titulo.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))));
        return v.texto(QStringLiteral("N"));
    });
}

QString MarcadoresBoleto::substituirCodigoClienteAgente(const QString& s)
{
    // Both markers share a single look-up, so trocaMarcador is not used here. The look-up runs
    // when at least one is present, and if it raises both stay in the text.
    if (!s.contains(QLatin1String("<codigo cliente>")) && !s.contains(QLatin1String("<codigo agente>")))
        return s;
    try {
        const QVariantList codigos = fontes.codigoClienteAgente(titulo.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")));
        CamposValores v;
        // QVariantList::value answers an invalid QVariant past the end, so a list shorter than two
        // gives empty codes instead of an out-of-range access.
        v.definir(QStringLiteral("C"), codigos.value(0));
        v.definir(QStringLiteral("A"), codigos.value(1));
        QString r = s;
        r.replace(QLatin1String("<codigo cliente>"), v.texto(QStringLiteral("C")));
        r.replace(QLatin1String("<codigo agente>"), v.texto(QStringLiteral("A")));
        return r;
    } catch (const std::exception&) {
        return s;
    }
}

QString MarcadoresBoleto::substituirValorAbatimento(const QString& s)
{
    if (!s.contains(QLatin1String("<valor abatimento>")))
        return s;
    // Set because the marker occurs, even if it ends up replaced by nothing. Step 26 of
    // preencheBoleto reads it and then leaves DescontoAbatimento at zero, so the abatement is not
    // given both in the text and in its own field.
    observacaoValorAbatimento = 1;
    return trocaMarcador(s, QLatin1String("<valor abatimento>"), [&] {
        const double valor = titulo.numero(QStringLiteral("DESCONTO_ABATIMENTO"));
        // Without the standard wording the template supplies the sentence and gets just the
        // amount. With it, an abatement of 150 gives the full sentence under opcaoValor 0, and an
        // empty text under another value option or when the amount is not positive.
        if (gerarObsPadraoVariaveis != 1)
            return valorMarcador(valor, ",0.00");
        if (valor > 0 && opcaoValor == 0)
            return QStringLiteral(" Conceder Abatimento de R$") + valorMarcador(valor, ",0.00")
                + QStringLiteral(" sobre o Valor do Título");
        return QString();
    });
}

QString MarcadoresBoleto::substituirValorMultaTitulo(const QString& s)
{
    // This marker is written with an underscore and is distinct from "<valor multa>" in
    // substituirMulta; both print VALOR_MULTA with the same mask.
    return trocaMarcador(s, QLatin1String("<valor_multa>"),
                         [&] { return valorMarcador(titulo.numero(QStringLiteral("VALOR_MULTA")), "####0.00"); });
}

QString MarcadoresBoleto::substituirDiasProtesto(const QString& s)
{
    if (!s.contains(QLatin1String("<dias protesto>")))
        return s;
    // Set before the replacement, so it records that the marker occurred even when DIAS_PROTESTO
    // is zero and the text becomes empty. preencheBoleto copies it into the result.
    observacaoDiasProtesto = 1;
    return trocaMarcador(s, QLatin1String("<dias protesto>"), [&] {
        const double dias = titulo.numero(QStringLiteral("DIAS_PROTESTO"));
        // With gerarObsPadraoVariaveis at 1 the marker becomes a whole sentence, so 5 days gives
        // "Sujeito a Protesto após 5 dias do Vencimento"; otherwise the bare number goes into the
        // template's own wording.
        if (gerarObsPadraoVariaveis != 1)
            return format::formatFloat(QString(), dias);
        if (dias > 0)
            return QStringLiteral("Sujeito a Protesto após ") + format::formatFloat(QString(), dias)
                + QStringLiteral(" dias do Vencimento");
        return QString();
    });
}

QString MarcadoresBoleto::substituirMulta(const QString& s)
{
    // The amount comes from VALOR_MULTA, while "<multa>" and "<percentual multa>" both print
    // MULTA. Since the opening bracket belongs to the marker, "<multa>" does not match inside the
    // two longer ones.
    QString r = trocaMarcador(s, QLatin1String("<valor multa>"),
                              [&] { return valorMarcador(titulo.numero(QStringLiteral("VALOR_MULTA")), "####0.00"); });
    auto multa = [&] { return valorMarcador(titulo.numero(QStringLiteral("MULTA")), "####0.00"); };
    r = trocaMarcador(r, QLatin1String("<multa>"), multa);
    return trocaMarcador(r, QLatin1String("<percentual multa>"), multa);
}

QString MarcadoresBoleto::substituirMoraDiaria(const QString& s)
{
    const QString r = trocaMarcador(s, QLatin1String("<valor mora diaria>"),
                                    [&] { return valorMarcador(titulo.numero(QStringLiteral("MORA_DIARIA")), "####0.00"); });
    // The percentage has its own column and is not derived from the daily amount, so the two
    // markers can be filled independently and one may be replaced even if the other raises.
    return trocaMarcador(r, QLatin1String("<percentual mora diaria>"), [&] {
        return valorMarcador(titulo.numero(QStringLiteral("PERCENTUAL_MORA_DIARIA")), "####0.00");
    });
}

QString MarcadoresBoleto::substituirDesconto(const QString& s)
{
    const QString r = trocaMarcador(s, QLatin1String("<valor desconto>"),
                                    [&] { return valorMarcador(titulo.numero(QStringLiteral("VALOR_DESCONTO")), "####0.00"); });
    return trocaMarcador(r, QLatin1String("<percentual desconto>"),
                         [&] { return valorMarcador(titulo.numero(QStringLiteral("DESCONTO")), "####0.00"); });
}

QString MarcadoresBoleto::substituirDataDesconto(const QString& s)
{
    // The raw value is passed rather than titulo.data(), so that dataMarcador can recognise dates
    // stored as day/month/year text.
    return trocaMarcador(s, QLatin1String("<data desconto>"),
                         [&] { return dataMarcador(titulo.valor(QStringLiteral("DATA_DESCONTO"))); });
}

QString MarcadoresBoleto::substituirDataProtesto(const QString& s)
{
    return trocaMarcador(s, QLatin1String("<data protesto>"),
                         [&] { return dataMarcador(titulo.valor(QStringLiteral("DATA_PROTESTO"))); });
}

// ---- texts -----------------------------------------------------------------------------------

QStringList linhasInstrucaoBoleto(const QString& observacaoSubstituida, const QStringList& instrucoes)
{
    QStringList linhas;
    if (!observacaoSubstituida.trimmed().isEmpty()) {
        QString resto = observacaoSubstituida;
        // Line breaks are dropped without putting a space in their place; from here on periods
        // alone decide where a line ends.
        resto.remove(QLatin1Char('\r'));
        resto.remove(QLatin1Char('\n'));
        for (int n = 0; n < 8; ++n) {
            const int ponto = resto.indexOf(QLatin1Char('.'));
            if (ponto < 0) {
                // With no period left, the remaining text is not used and the rest of the eight
                // entries are filled with empty strings. "Pagar no banco. Multa de 2%. Obrigado"
                // gives "Pagar no banco.", "Multa de 2%." and six empty lines.
                linhas << QString();
                continue;
            }
            // The period stays with its sentence. The cut to 70 comes after trimming, and the
            // excess is dropped instead of running into the next line, because resto moves past
            // the whole sentence.
            linhas << resto.left(ponto + 1).trimmed().left(70);
            resto = resto.mid(ponto + 1);
        }
        return linhas;
    }
    // QStringList::value gives an empty string past the end, so a short list is padded to eight;
    // entries after the eighth are left out.
    for (int n = 0; n < 8; ++n)
        linhas << instrucoes.value(n).left(70);
    return linhas;
}

QString formatarCpfCnpjAvalista(const QString& documento)
{
    const QString digitos = core::somenteNumeros(documento);
    if (digitos.isEmpty())
        return QStringLiteral("000000000000000");
    // An 11-digit CPF such as 12345678901 becomes 00012345678901. rightJustified does not truncate
    // here, so more than 14 digits stay whole.
    return digitos.rightJustified(14, QLatin1Char('0'));
}

// ---- the fill --------------------------------------------------------------------------------

namespace {

Currency moedaBoleto(double v) { return Currency::fromDouble(v); }

// The assignor code with zeros on the left to `casas` digits (a code that is not all digits as it stands).
QString codigoCedenteBoleto(const QString& codigo, int casas)
{
    // With nine places "12345" becomes "000012345", an empty code becomes nine zeros, and "1234-5"
    // is returned unpadded because of the hyphen. A code already longer than `casas` is not cut.
    const QString t = codigo.trimmed();
    for (QChar c : t)
        if (!c.isDigit())
            return t;
    return t.isEmpty() ? QString(casas, QLatin1Char('0')) : t.rightJustified(casas, QLatin1Char('0'));
}

bool metodoEntreBoleto(const QString& metodo, std::initializer_list<const char*> metodos)
{
    for (const char* m : metodos)
        if (metodo == QLatin1String(m))
            return true;
    return false;
}

} // namespace

// gbBoleto is written in place, so when this raises the title is left partly filled and must not
// be printed. The template look-up in step 22 is not caught here, unlike the look-ups behind the
// markers: its failure ends the fill.
ResultadoBoleto preencheBoleto(TgbTitulo& gbBoleto, const EntradaBoleto& e)
{
    const CamposBoleto& t = e.titulo;
    auto c = [&](const char* nome) { return QString::fromLatin1(nome); };
    gbBoleto = TgbTitulo();
    ResultadoBoleto r;

    // This keeps the row's own bank for all the steps, while step 4 gives the component code 237
    // for banks 107 and 741. Tests on `banco` and on conta.Banco.Codigo() can therefore differ for
    // those two.
    const int banco = t.inteiro(c("CODIGO_BANCO"));
    const QString metodo = e.metodoFaturamento;
    const double valor = t.numero(c("VALOR"));
    TgbCedente& cedente = gbBoleto.Cedente;
    TgbContaBancaria& conta = cedente.ContaBancaria;

    // 1. (replaced again in step 8)
    if (banco == 1)
        cedente.SetCodigoConvenio(e.nossoNumero.size() == 17 ? e.nossoNumero.left(7) : e.nossoNumero.left(6));
    // 2.
    if (!t.nulo(c("LOCAL_PAGAMENTO")))
        gbBoleto.SetLocalPagamento(t.texto(c("LOCAL_PAGAMENTO")));
    else if (banco == 341)
        gbBoleto.SetLocalPagamento(QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"));
    else
        gbBoleto.SetLocalPagamento(t.texto(c("CIDADE")));
    // 3.
    cedente.SetLinhaDigitavelRecibPagador(t.texto(c("LINHA_DIGITAVEL_RECIB_PAGADOR")));
    gbBoleto.DataVencimento = t.data(c("DATA_VENCIMENTO"));
    gbBoleto.SetDataJuliana(t.texto(c("VENCIMENTO_JULIANO")));
    gbBoleto.SetParcela(t.texto(c("PARCELA")));
    gbBoleto.TipoIdentificadorBoleto = t.inteiro(c("TIPO_IDENTIFICADOR_BOLETO"));
    gbBoleto.CobrancaRegistrada = t.inteiro(c("COBRANCA_REGISTRADA"));
    // 4.
    conta.Banco.SetCodigo(banco == 107 || banco == 741 ? QStringLiteral("237") : t.texto(c("CODIGO_BANCO")));
    // 5.
    const QString nomeCedente = t.texto(c("NOME_CEDENTE"));
    cedente.SetNome(nomeCedente.isEmpty() ? e.dadosCedente.texto(c("CEDENTE")) : nomeCedente);
    // This follows the fallback to the registered assignor because it replaces the name whichever
    // source that took.
    if (banco == 604 && !e.impressaoDireta)
        cedente.SetNome(t.texto(c("NOME_BENEFICIARIO")));
    // 6.
    if (t.inteiro(c("IMPRIME_ENDERECO_CEDENTE")) == 1)
        cedente.SetEnderecoCedente(t.texto(c("ENDERECO_CEDENTE")));
    // 7.
    cedente.SetIdentificacaoEmpresa(t.texto(c("IDENTIFICACAO_EMPRESA_COBRANCA")));
    cedente.SetCodigoEmpresaBanco(t.texto(c("CODIGO_EMPRESA_BANCO")));
    // 8.
    const QString codigoCedente = t.texto(c("CODIGO_CEDENTE"));
    // Direct printing is tested first so that the bank branches below do not apply to it. Every
    // branch writes the agreement code, which is why the value from step 1 does not survive; step
    // 12 replaces it once more for banks 246 and 643.
    if (e.impressaoDireta) {
        cedente.SetCodigoCedente(codigoCedenteBoleto(codigoCedente, 9));
        cedente.SetDigitoCodigoCedente(t.texto(c("DIGITO_CEDENTE")));
        cedente.SetCodigoConvenio(t.texto(c("CODIGO_EMPRESA_BANCO")));
    } else if (banco == 707) {
        cedente.SetCodigoCedente(codigoCedenteBoleto(t.texto(c("CODIGO_CEDENTE_DAYCOVAL")), 9));
        cedente.SetDigitoCodigoCedente(t.texto(c("DIGITO_CEDENTE_DAYCOVAL")));
        cedente.SetCodigoConvenio(t.texto(c("OPERACAO_DAYCOVAL")));
    } else if (banco == 224) {
        // Bank 224 shares only the agreement column with bank 707; its code and check digit come
        // from the ordinary assignor columns.
        cedente.SetCodigoCedente(codigoCedenteBoleto(codigoCedente, 9));
        cedente.SetDigitoCodigoCedente(t.texto(c("DIGITO_CEDENTE")));
        cedente.SetCodigoConvenio(t.texto(c("OPERACAO_DAYCOVAL")));
    } else {
        // For bank 33 a code of up to seven characters is padded to seven, so "123456" becomes
        // "0123456"; a longer one, like the codes of the other banks here, is padded to nine.
        cedente.SetCodigoCedente(codigoCedenteBoleto(codigoCedente, banco == 33 && codigoCedente.size() <= 7 ? 7 : 9));
        cedente.SetDigitoCodigoCedente(t.texto(c("DIGITO_CEDENTE")));
        cedente.SetCodigoConvenio(t.texto(c("CODIGO_EMPRESA_BANCO")));
    }
    // 9.
    if (!e.impressaoDireta)
        cedente.Cedente7posicoes = banco == 104 && codigoCedente.size() == 7;
    // 10.
    const QString bancoCorrespondente = t.texto(c("BANCO_CORRESPONDENTE"));
    conta.SetNumeroConta(t.texto(c("CONTA_CORRENTE_DEFAULT")));
    conta.SetDigitoConta(t.texto(c("DIGITO_CONTA_CORRENTE_DEFAULT")));
    conta.SetTipoConta(t.texto(c("TIPO_CONTA")));
    // The correspondent bank steers later steps: "320" changes the assignor data and the
    // instruction lines, a non-empty value selects the correspondent's template instead of the
    // bank's own, and it also makes the guarantor appear.
    conta.SetBancoCorrespondente(bancoCorrespondente);
    conta.SetUsoBanco(t.texto(c("USO_BANCO_COBRANCA")));
    conta.ImprimirDigitoBoleto = t.inteiro(c("IMPRIME_DIGITO_VERIFICADOR"));
    conta.SetCIP(t.texto(c("CIP")));
    conta.NossoNumeroRegraPadrao = t.inteiro(c("NOSSO_NUMERO_REGRA_PADRAO"));
    conta.SetBoletoResponsabilidade(t.nulo(c("BOLETO_RESPONSABILIDADE")) ? QStringLiteral("B")
                                                                         : t.texto(c("BOLETO_RESPONSABILIDADE")));
    // 11.
    gbBoleto.AceiteDocumento = t.texto(c("ACEITE_COBRANCA")) == QLatin1String("S") ? adSim : adNao;
    // 12.
    if (banco == 246 || banco == 643)
        cedente.SetCodigoConvenio(t.texto(c("CODIGO_CONVENIO_PAGAMENTO")));
    if (banco == 453) {
        // The contract is cut out by fixed positions: "ABCD0112345678" gives type "01", number
        // "1234567" and digit "8". A text that is too short gives shortened or empty parts, as
        // mid() does not fail past the end.
        const QString identificacao = t.texto(c("IDENTIFICACAO_EMPRESA_COBRANCA"));
        conta.SetTipoContrato(identificacao.mid(4, 2));
        conta.SetNumeroContrato(identificacao.mid(6, 7));
        conta.SetDigitoContrato(identificacao.mid(13, 1));
    }
    // 13.
    if (bancoCorrespondente == QLatin1String("320")) {
        // ENDERECO, CEP, BAIRRO, CIDADE and UF exist under the same names in the title's row,
        // where step 25 reads them as the payer's address. The assignor's must come from
        // dadosCedente.
        const CamposBoleto& d = e.dadosCedente;
        cedente.SetRazaoSocial(d.texto(c("CEDENTE")));
        cedente.SetNumeroCPFCGC(core::somenteNumerosZerosEsquerda(d.texto(c("CGC"))));
        cedente.Endereco.SetRua(d.texto(c("ENDERECO")));
        cedente.Endereco.SetCEP(d.texto(c("CEP")).left(8));
        cedente.Endereco.SetBairro(d.texto(c("BAIRRO")));
        cedente.Endereco.SetCidade(d.texto(c("CIDADE")));
        cedente.Endereco.SetEstado(d.texto(c("UF")).left(2));
    }
    // 14.
    const int cobrancaRegistrada = t.inteiro(c("COBRANCA_REGISTRADA"));
    // Being after step 13, this street replaces the one set there if a slip meets both conditions.
    if (conta.Banco.Codigo() == QLatin1String("399") && cobrancaRegistrada == 0) {
        cedente.Endereco.SetRua(t.texto(c("ENDERECO_CEDENTE")));
        cedente.Endereco.SetComplemento(t.texto(c("COMPLEMENTO_CEDENTE")));
    }
    // 15.
    const CamposBoleto& a = e.agencia;
    conta.SetCodigoAgencia(a.texto(c("CODIGO_AGENCIA_DEFAULT")));
    conta.SetDigitoAgencia(a.texto(c("DIGITO_AGENCIA_DEFAULT")));
    conta.SetCodigoAgenciaCorrespondente(a.texto(c("CODIGO_AGENCIA_CORRESPONDENTE")));
    conta.SetDigitoAgenciaCorrespondente(a.texto(c("DIGITO_AGENCIA_CORRESPONDENTE")));
    conta.SetNumeroContaCorrespondente(a.texto(c("NUMERO_CONTA_CORRESPONDENTE")));
    conta.SetDigitoContaCorrespondente(a.texto(c("DIGITO_CONTA_CORRESPONDENTE")));
    conta.SetPostoAgencia(a.texto(c("POSTO_AGENCIA")));
    r.postoAgencia = a.texto(c("POSTO_AGENCIA"));
    // Empty fields keep their place between the bars, so the six values can be told apart by
    // position: an agency with just code 1234 and digit 5 gives "1234|5||||".
    r.dadosAgencia = QStringList{a.texto(c("CODIGO_AGENCIA_DEFAULT")), a.texto(c("DIGITO_AGENCIA_DEFAULT")),
                                 a.texto(c("CODIGO_AGENCIA_CORRESPONDENTE")), a.texto(c("DIGITO_AGENCIA_CORRESPONDENTE")),
                                 a.texto(c("NUMERO_CONTA_CORRESPONDENTE")), a.texto(c("DIGITO_CONTA_CORRESPONDENTE"))}
                         .join(QLatin1Char('|'));
    // 16.
    gbBoleto.DataDocumento = t.data(c("DATA_EMISSAO"));
    gbBoleto.SetNumeroDocumento(core::nomeArquivoValido(t.texto(c("NUMERO_TITULO"))));
    gbBoleto.DataProcessamento = e.agora.date();
    gbBoleto.SetNossoNumero(e.nossoNumero);
    // 17.
    const int tipoCobrancaCarteira = t.inteiro(c("TIPO_COBRANCA_CARTEIRA"));
    // A filled print portfolio wins except for bank 741 and for bank 399 with
    // TIPO_COBRANCA_CARTEIRA 0 and a registration flag of 0 or 1. Without it, bank 399 ignores
    // that type and treats every flag other than 1 as "CNR".
    if (!t.nulo(c("CARTEIRA_IMPRESSAO"))) {
        if (banco == 741)
            gbBoleto.SetCarteira(QStringLiteral("19"));
        else if (banco == 399 && cobrancaRegistrada == 1 && tipoCobrancaCarteira == 0)
            gbBoleto.SetCarteira(QStringLiteral("CSB"));
        else if (banco == 399 && cobrancaRegistrada == 0 && tipoCobrancaCarteira == 0)
            gbBoleto.SetCarteira(QStringLiteral("CNR"));
        else
            gbBoleto.SetCarteira(t.texto(c("CARTEIRA_IMPRESSAO")));
    } else if (banco == 453) {
        gbBoleto.SetCarteira(QStringLiteral("CS-46"));
    } else if (banco == 422 && metodo == QLatin1String("METODO_H")) {
        gbBoleto.SetCarteira(QStringLiteral("02"));
    } else if (banco == 399) {
        gbBoleto.SetCarteira(cobrancaRegistrada == 1 ? QStringLiteral("CSB") : QStringLiteral("CNR"));
    } else if (banco == 741) {
        gbBoleto.SetCarteira(QStringLiteral("19"));
    } else {
        gbBoleto.SetCarteira(t.texto(c("CARTEIRA")));
    }
    // 18.
    gbBoleto.ValorDocumento = moedaBoleto(valor);
    // 19., 20.
    if (e.opcaoValor != 2) {
        // For these methods the discount is entered as an abatement, and only METODO_E gives it a
        // date; the others use the discount fields. Value option 2 skips all this and the daily
        // interest, since its closing instructions say the charged amount already includes
        // interest, fine and deductions.
        if (metodoEntreBoleto(metodo, {"METODO_C", "METODO_H", "METODO_E"})) {
            gbBoleto.ValorAbatimento = moedaBoleto(t.numero(c("VALOR_DESCONTO")));
            if (metodo == QLatin1String("METODO_E"))
                gbBoleto.DataAbatimento = t.data(c("DATA_DESCONTO"));
        } else {
            gbBoleto.DataDesconto = t.data(c("DATA_DESCONTO"));
            gbBoleto.ValorDesconto = moedaBoleto(t.numero(c("VALOR_DESCONTO")));
        }
        const double mora = t.numero(c("MORA_DIARIA"));
        // Under the METODO_C interest rule MORA_DIARIA is a percentage of the title: 1500.00 at
        // 0.2 gives 3.00 a day. Otherwise it is already an amount. calculoMora is a separate
        // setting from metodoFaturamento, although they share value names.
        gbBoleto.ValorMoraJuros = moedaBoleto(e.calculoMora == QLatin1String("METODO_C") ? valor * mora / 100 : mora);
    }
    // 21.
    gbBoleto.GeraObsevacaoPadraoVariaveis = 0;
    // The order of insertion is the order handed to the component, and the first eight entries
    // also become the stored lines when the replaced observation is blank.
    QStringList instrucoes;
    // 22.
    const ObservacaoBanco obs = e.fontes.observacao(
        bancoCorrespondente.isEmpty() ? t.valor(c("CODIGO_BANCO")) : t.valor(c("BANCO_CORRESPONDENTE")),
        t.valor(c("SEQ_CONTA_CORRENTE_DEFAULT")));
    // It tells whether a template exists, not whether it has text: an empty but non-null one still
    // suppresses the fixed lines of METODO_E.
    bool temObservacao = false;
    if (!obs.observacao.isNull()) {
        if (bancoCorrespondente != QLatin1String("320"))
            instrucoes << QStringLiteral("  ");
        gbBoleto.GeraObsevacaoPadraoVariaveis = obs.gerarObsPadraoVariaveis;
        // A new object per title starts both occurrence flags at zero. They are meaningful only
        // after substituir(), so they are copied after that call.
        MarcadoresBoleto marcadores{t, e.fontes, obs.gerarObsPadraoVariaveis, e.opcaoValor};
        r.observacaoSubstituida = marcadores.substituir(obs.observacao.toString());
        r.observacaoValorAbatimento = marcadores.observacaoValorAbatimento;
        r.observacaoDiasProtesto = marcadores.observacaoDiasProtesto;
        instrucoes << r.observacaoSubstituida;
        temObservacao = true;
    }
    r.observacaoBoleto = obs.observacao.toString();
    // 23.
    const QString especie = t.texto(c("ESPECIE_BOLETO")).trimmed();
    // Another species text leaves the component's initial value in place. Step 24 may still change
    // the species to edFatura.
    if (especie == QLatin1String("DM"))
        gbBoleto.EspecieDocumento = edDuplicataMercantil;
    else if (especie == QLatin1String("DMI"))
        gbBoleto.EspecieDocumento = edDuplicataMercantialIndicacao;
    // 24.
    const QString multa = format::formatFloat(QString(), t.numero(c("MULTA")));
    if (metodo == QLatin1String("METODO_B") && t.inteiro(c("EMPRESA_LOCAL")) == 1) {
        instrucoes << QStringLiteral("  ");
        // The limit is exclusive: a title of exactly 300.00 gets the 20-day line, and 300.01 the
        // 5-day one.
        if (!e.impressaoDireta)
            instrucoes << (valor > 300 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                       : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"))
                       << QStringLiteral("  ");
        instrucoes << QStringLiteral("C.N.P.J./CEDENTE - ") + e.dadosCedente.texto(c("CGC")) << QStringLiteral("  ");
        if (!temObservacao)
            instrucoes << QStringLiteral("  ") << QStringLiteral("  ");
        instrucoes << QStringLiteral("(") + t.texto(c("CODIGO_CLIENTE_REPRESENTANTE")) + QStringLiteral(") (NF: ")
                          + format::formatFloat(QString(), t.numero(c("NOTA_SAIDA"))) + QStringLiteral(")");
    } else if (metodo == QLatin1String("METODO_E") && !temObservacao) {
        if (banco == 453) {
            gbBoleto.EspecieDocumento = edFatura;
            if (e.opcaoValor != 2)
                instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
            instrucoes << QStringLiteral("Sujeito a protesto apos 05 dias do vencimento");
        } else if (bancoCorrespondente != QLatin1String("320") && e.impressaoDireta) {
            gbBoleto.EspecieDocumento = edFatura;
            instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
            if (r.observacaoDiasProtesto == 0)
                instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
            instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
        } else if (bancoCorrespondente != QLatin1String("320")) {
            gbBoleto.EspecieDocumento = edFatura;
            // Outside direct printing, bank 1 gets the species change but none of the fixed lines.
            if (banco != 1) {
                if (e.opcaoValor != 2)
                    instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
                if (r.observacaoDiasProtesto == 0)
                    instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
            }
        }
    } else if (metodo == QLatin1String("METODO_H") && banco == 107) {
        // This block does not ask for temObservacao, so its lines are added after the account's
        // template when there is one.
        gbBoleto.EspecieDocumento = edFatura;
        if (e.opcaoValor != 2)
            instrucoes << QStringLiteral("Após o vencimento cobrar R$")
                              + format::formatFloat(QStringLiteral(",0.00"), valor * t.numero(c("MULTA")))
                              + QStringLiteral(" diários, referentes a mora.");
        instrucoes << QStringLiteral("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
    }
    if (e.opcaoValor == 2)
        instrucoes << QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.")
                   << QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    gbBoleto.SetInstrucoes(instrucoes);
    // 25.
    TgbPessoa& sacado = gbBoleto.Sacado;
    sacado.SetNome(t.texto(c("NOME_CLIENTE")));
    // Everything other than "F", an empty type included, is treated as a company. CNPJ_CLIENTE
    // holds the document in both cases, but only the company's goes through the digit
    // normalisation; a person's is passed on as stored.
    if (t.texto(c("TIPO_INSCRICAO")) != QLatin1String("F")) {
        sacado.TipoInscricao = tiPessoaJuridica;
        sacado.SetNumeroCPFCGC(core::somenteNumerosZerosEsquerda(t.texto(c("CNPJ_CLIENTE"))));
    } else {
        sacado.TipoInscricao = tiPessoaFisica;
        sacado.SetNumeroCPFCGC(t.texto(c("CNPJ_CLIENTE")));
    }
    sacado.Endereco.SetRua(t.texto(c("ENDERECO")));
    sacado.Endereco.SetCEP(t.texto(c("CEP")).left(8));
    sacado.Endereco.SetBairro(t.texto(c("BAIRRO")));
    sacado.Endereco.SetCidade(t.texto(c("CIDADE")));
    sacado.Endereco.SetEstado(t.texto(c("UF")).left(2));
    // 26.
    gbBoleto.DescontoAbatimento = e.descontoAbatimentoBoleto == 1 && r.observacaoValorAbatimento == 0
        ? moedaBoleto(t.numero(c("DESCONTO_ABATIMENTO")))
        : Currency();
    // 27.
    if (!bancoCorrespondente.isEmpty() || t.inteiro(c("IMPRIME_SACADOR_AVALISTA")) == 1) {
        gbBoleto.SacadoAvalista.SetNome(t.texto(c("SACADOR_AVALISTA")));
        // A missing document reads as empty text, so the guarantor still receives the all-zero
        // number rather than a blank.
        gbBoleto.SacadoAvalista.SetNumeroCPFCGC(formatarCpfCnpjAvalista(t.texto(c("SACADOR_AVALISTA_CNPJ"))));
    }
    // 28.
    if (e.imprimeComprovanteEntrega)
        gbBoleto.ImprimeComprovanteEntrega = *e.imprimeComprovanteEntrega == 1 ? aSim : aNao;
    // 29.
    if (e.impressaoDireta)
        return r;
    // Direct printing has already returned with the agency and observation data but without these
    // three texts. The digitable line comes after the steps above because it is derived from the
    // filled title, and this is where an unusable bank, due date or amount raises.
    r.linhaDigitavel = gbBoleto.CodigoBarra().LinhaDigitavel();
    r.localPagamento = gbBoleto.LocalPagamento().left(70);
    r.linhasInstrucao = linhasInstrucaoBoleto(r.observacaoSubstituida, instrucoes);
    return r;
}

} // namespace kavro::banking::boletos
