/*
 * Turns one title into the finished texts of its printed slip, without drawing anything.
 * EscolherLayout picks a layout from the bank code and the registration flag; PrepararBoleto then
 * fills a ValoresBoleto in a fixed sequence, while the local helpers hold the rules that vary by
 * bank, correspondent bank, layout and area. A Banco record carries the bank's data to those
 * helpers and is filled in two stages, so the areas can be built only after the second. Texts that
 * do not apply stay empty, which the drawing side shows as a blank cell or takes as a cue to
 * rearrange.
 */
#include "banking/print/gbBoleto.h"

#include "platform/core/CheckDigits.h"
#include "banking/gbRegraBanco.h"
#include "platform/report/DisplayFormat.h"

#include <QLocale>
#include <algorithm>
#include <initializer_list>

namespace kavro::banking {

namespace {

// Banks whose header shows a logo in TBoleto.
bool temLogo(const QString& banco)
{
    // Only TBoleto consults this list; the other layouts show a logo for whatever bank they get. A
    // bank that is absent, such as 001 or 237, prints its name as text instead.
    static const QStringList logos = {
        QStringLiteral("033"), QStringLiteral("094"), QStringLiteral("212"), QStringLiteral("224"),
        QStringLiteral("246"), QStringLiteral("274"), QStringLiteral("329"), QStringLiteral("341"),
        QStringLiteral("356"), QStringLiteral("399"), QStringLiteral("457"), QStringLiteral("604"),
        QStringLiteral("643"), QStringLiteral("653"), QStringLiteral("707"), QStringLiteral("748"),
        QStringLiteral("756")};
    return logos.contains(banco);
}

// An unset date gives an empty text, so its cell prints blank.
QString data(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The locale is fixed rather than taken from the machine, so the capitals on a slip do not vary
// with the workstation's settings.
QString maiusculas(const QString& texto)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toUpper(texto);
}

// Zero and negative amounts leave the cell blank. The document's own value does not pass through
// here and prints even when it is zero.
QString valorSePositivo(const Currency& v)
{
    return v > Currency() ? FormatarValor(v) : QString();
}

QString inscricao(const TgbPessoa& p)
{
    // The masks follow the length of each number: 3+3+3+2 places for the 11 digits of a CPF,
    // 2+3+3+4+2 for the 14 of a CNPJ. Any other kind leaves the switch and is returned as stored,
    // with no caption.
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        return QStringLiteral("CPF: ") + FormatarMascara(QStringLiteral("###\\.###\\.###\\-##;0; "), p.NumeroCPFCGC());
    case tiPessoaJuridica:
        return QStringLiteral("CNPJ: ")
            + FormatarMascara(QStringLiteral("##\\.###\\.###\\/####\\-##;0; "), p.NumeroCPFCGC());
    case tiOutro:
        break;
    }
    return p.NumeroCPFCGC();
}

// Step 1: an empty, zero or non-numeric nosso número stops the fill.
void conferirNossoNumero(const QString& nosso)
{
    const QString falha = QStringLiteral("Nosso Número em branco ou Inválido (") + nosso + QStringLiteral(")!");
    // The empty text is tested before the conversion, which would reject it with the other
    // exception type. A text of blanks alone is not empty here; it is trimmed to nothing and ends
    // as ErroConversao.
    if (nosso.isEmpty())
        throw kavro::Error(falha);
    bool ok = false;
    // The number serves only for the comparison with zero, so digits that a double cannot hold do
    // no harm. "000" converts to 0 and is refused.
    const double n = QLocale().toDouble(nosso.trimmed(), &ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("'%1' não é um número válido").arg(nosso));
    if (n == 0)
        throw kavro::Error(falha);
}

QStringList linhasGeradas(const TgbTitulo& t)
{
    // The order of the tests is the printed order, and at most four lines result. The tests are
    // for any amount other than zero, so a negative one also yields its line.
    QStringList linhas;
    if (t.DataProtesto.isValid())
        linhas << QStringLiteral("Protestar em ") + data(t.DataProtesto);
    // The rebate line always carries the date phrase and falls back on the due date. Discount and
    // interest drop the phrase when they have no date of their own.
    if (t.ValorAbatimento != Currency())
        linhas << QStringLiteral("Conceder abatimento de ") + FormatarValor(t.ValorAbatimento, true)
                + QStringLiteral(" para pagamento até ")
                + data(t.DataAbatimento.isValid() ? t.DataAbatimento : t.DataVencimento);
    if (t.ValorDesconto != Currency()) {
        QString l = QStringLiteral("Conceder desconto de ") + FormatarValor(t.ValorDesconto, true);
        if (t.DataDesconto.isValid())
            l += QStringLiteral(" para pagamento até ") + data(t.DataDesconto);
        linhas << l;
    }
    if (t.ValorMoraJuros != Currency()) {
        QString l = QStringLiteral("Cobrar juros de ") + FormatarValor(t.ValorMoraJuros, true)
            + QStringLiteral(" por dia de atraso");
        if (t.DataMoraJuros.isValid())
            l += QStringLiteral(" para pagamento a partir de ") + data(t.DataMoraJuros);
        linhas << l;
    }
    return linhas;
}

QStringList linhasCorrespondente320(const TgbCedente& c, bool comPrimeira)
{
    QStringList linhas;
    // The unregistered layout asks for the list without this notice and gets two lines instead of
    // three.
    if (comPrimeira)
        linhas << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") + c.RazaoSocial();
    linhas << c.RazaoSocial() + QStringLiteral(" CNPJ: ") + c.NumeroCPFCGC();
    const TgbEndereco& e = c.Endereco;
    linhas << e.Rua() + QStringLiteral(", ") + e.Numero() + QStringLiteral(" - ") + e.CEP().texto()
            + QLatin1Char(' ') + e.Bairro() + QLatin1Char(' ') + e.Cidade() + QLatin1Char(' ') + e.Estado().texto();
    return linhas;
}

// codigo and correspondente are enough for the rules on fields and instructions. nome and digito
// are filled later, and must be there before codigoComDigito, legendaLocal or area runs.
struct Banco {
    QString codigo, nome, digito, correspondente;
};

QString codigoComDigito(const Banco& b, TLayoutBoleto layout, bool comprovante)
{
    // Only TBoleto overrides the digit. Bank 237, for instance, prints 237-2 with correspondent
    // 229 and 237-4 with 707, but with any other correspondent it falls through to its own digit.
    // Bank 094 is the one whose digit depends on the area.
    if (layout == TLayoutBoleto::TBoleto) {
        if (b.codigo == u"094")
            return comprovante ? QStringLiteral("094-9") : QStringLiteral("094-1");
        if (b.codigo == u"237" && b.correspondente == u"229")
            return QStringLiteral("237-2");
        if (b.codigo == u"237" && b.correspondente == u"707")
            return QStringLiteral("237-4");
        if (b.codigo == u"329")
            return QStringLiteral("329-8");
        if (b.codigo == u"748")
            return QStringLiteral("748-X");
    }
    return b.codigo + QLatin1Char('-') + b.digito;
}

QString legendaLocal(const Banco& b, TLayoutBoleto layout, bool comprovante)
{
    const QString simples = QStringLiteral("Local de Pagamento");
    // Three layouts settle the caption by themselves. TBoleto leaves the switch and is decided by
    // bank and correspondent; its final, general case puts the bank's name into the caption.
    switch (layout) {
    case TLayoutBoleto::TBoleto021:
        return comprovante ? simples
                           : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
    case TLayoutBoleto::TBoleto104:
        return simples;
    case TLayoutBoleto::TBoletoSemRegistro:
        return QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
    case TLayoutBoleto::TBoleto:
        break;
    }
    if (b.codigo == u"001" || b.codigo == u"329"
        || (b.codigo == u"237" && (b.correspondente == u"229" || b.correspondente == u"707")))
        return simples;
    if (b.codigo == u"341")
        return QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
    if (b.codigo == u"399")
        return QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
    if (b.codigo == u"409")
        return QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
    return QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") + b.nome
        + QLatin1Char(')');
}

enum class Area { Comprovante, Recibo, Ficha, Compensacao };

// The beneficiary name of an area with the correspondent rules of the layout.
QString beneficiario(const TgbCedente& c, const Banco& b, TLayoutBoleto layout, Area area)
{
    const QString nome = maiusculas(c.Nome());
    const QString comCnpj = nome + QStringLiteral("      CNPJ: ") + c.NumeroCPFCGC();
    // On TBoleto021 the correspondent rules reach the registration form only; on the other layouts
    // they hold for every area.
    bool aplica = true;
    if (layout == TLayoutBoleto::TBoleto021)
        aplica = area == Area::Ficha;
    // Tested before the unregistered layout's own rule, so correspondent 707 wins there too and
    // the CNPJ is then left out.
    if (b.correspondente == u"707" && aplica)
        return nome + QStringLiteral(" / BANCO DAYCOVAL S.A");
    if (layout == TLayoutBoleto::TBoletoSemRegistro)
        return area != Area::Comprovante && !c.NumeroCPFCGC().isEmpty() ? comCnpj : nome;
    // The delivery receipt never shows the CNPJ, and a beneficiary without a number gets the bare
    // name rather than a caption with nothing after it.
    if (b.correspondente == u"637" && aplica && area != Area::Comprovante && !c.NumeroCPFCGC().isEmpty())
        return comCnpj;
    return nome;
}

// Builds one area from scratch. The visibility flag and the instruction caption are not decided
// here; PrepararBoleto sets them on the returned value.
AreaBoleto area(const TgbTitulo& t, const Banco& b, TLayoutBoleto layout, Area qual)
{
    AreaBoleto a;
    const bool comprovante = qual == Area::Comprovante;
    a.nomeBanco = b.nome;
    a.ptNomeBanco = b.codigo == u"004" ? 8 : 10;
    if (layout != TLayoutBoleto::TBoleto || temLogo(b.codigo)) {
        a.logo = b.codigo;
        // A logo normally replaces the name. Banks 399 and 356 on TBoleto keep both.
        const bool nomeComLogo = layout == TLayoutBoleto::TBoleto && (b.codigo == u"399" || b.codigo == u"356");
        if (!nomeComLogo)
            a.nomeBanco.clear();
    }
    a.codigoBanco = codigoComDigito(b, layout, comprovante);
    a.legendaLocal = legendaLocal(b, layout, comprovante);
    if (layout == TLayoutBoleto::TBoleto && b.codigo == u"409") {
        a.localPagamento = t.LocalPagamento();
    } else {
        a.localPagamento = maiusculas(t.LocalPagamento());
        if (layout == TLayoutBoleto::TBoleto && b.codigo == u"001")
            a.ptLocal = 7;
    }
    a.beneficiario = beneficiario(t.Cedente, b, layout, qual);
    // The address is left empty on the delivery receipt, on the whole unregistered layout and on
    // TBoleto021's compensation form. The grid reads that emptiness and moves the beneficiary's
    // caption and name accordingly.
    const bool comEndereco = !comprovante && layout != TLayoutBoleto::TBoletoSemRegistro
        && !(layout == TLayoutBoleto::TBoleto021 && qual == Area::Compensacao);
    if (comEndereco)
        a.enderecoBeneficiario = t.Cedente.EnderecoCedente();
    return a;
}

} // namespace

TLayoutBoleto EscolherLayout(const TgbTitulo& ATitulo)
{
    const QString banco = ATitulo.Cedente.ContaBancaria.Banco.Codigo();
    // A registered title of bank 399 fails this test and reaches TBoleto, which is why
    // PrepararBoleto still has rules for 399 on that layout.
    if (banco == u"399" && ATitulo.CobrancaRegistrada == 0)
        return TLayoutBoleto::TBoletoSemRegistro;
    if (banco == u"104")
        return TLayoutBoleto::TBoleto104;
    if (banco == u"021")
        return TLayoutBoleto::TBoleto021;
    return TLayoutBoleto::TBoleto;
}

QString NomeLayout(TLayoutBoleto ALayout)
{
    switch (ALayout) {
    case TLayoutBoleto::TBoleto: return QStringLiteral("TBoleto");
    case TLayoutBoleto::TBoleto021: return QStringLiteral("TBoleto021");
    case TLayoutBoleto::TBoleto104: return QStringLiteral("TBoleto104");
    case TLayoutBoleto::TBoletoSemRegistro: return QStringLiteral("TBoletoSemRegistro");
    }
    // Reached only by a value outside the enumeration, since each layout returns from the switch.
    return {};
}

QString FormatarValor(const Currency& AValor, bool APrefixo)
{
    // The format groups thousands and keeps two decimals: 1234.5 becomes "1.234,50", or "R$
    // 1.234,50" with the prefix.
    const QString texto = report::formatValue(AValor.toDouble(), report::FieldType::Float, QStringLiteral("#,##0.00"));
    return APrefixo ? QStringLiteral("R$ ") + texto : texto;
}

// The numbered steps depend on each other: the nosso número is checked before any other work, the
// bank's name and digit are read before the areas, and the areas exist before their flags and
// captions are set. The layout is taken as given and not checked against the title's bank, so most
// bank rules test both.
ValoresBoleto PrepararBoleto(TgbTitulo& t, TLayoutBoleto layout, const QDate& hoje)
{
    const bool semRegistro = layout == TLayoutBoleto::TBoletoSemRegistro;
    ValoresBoleto v;
    v.layout = layout;

    // 1. nosso número
    conferirNossoNumero(t.NossoNumero());

    const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
    Banco b;
    b.codigo = conta.Banco.Codigo();
    b.correspondente = conta.BancoCorrespondente();

    // 2. default slip texts
    const bool cedenteSo = semRegistro || (layout == TLayoutBoleto::TBoleto && b.codigo == u"399");
    // Agency 1234 with beneficiary code 56789 gives "1234/56789"; where cedenteSo holds, only
    // "56789" is printed.
    v.agenciaCodigo = cedenteSo ? t.Cedente.CodigoCedente()
                                : conta.CodigoAgencia() + QLatin1Char('/') + t.Cedente.CodigoCedente();
    v.nossoNumero = conta.ImprimirDigitoBoleto == 1 && !semRegistro
        ? t.NossoNumero() + QLatin1Char('-') + t.CalcularDigitoNossoNumero()
        : t.NossoNumero();
    v.carteira = t.Carteira();
    v.cip = conta.CIP();

    // 3. bank formatting
    FormatarBoletoPeloBanco(t, v.agenciaCodigo, v.nossoNumero, v.carteira, v.especieDocumento, v.usoBanco);
    // These two overrides stand after FormatarBoletoPeloBanco because it is handed both fields.
    // The wallet compared with 101 is the one that call leaves behind.
    if (layout == TLayoutBoleto::TBoleto && b.codigo == u"033" && v.carteira == u"101")
        v.carteira = QStringLiteral("RCR");
    if (layout == TLayoutBoleto::TBoleto && b.codigo == u"399")
        v.especieDocumento = QStringLiteral("PD");

    // 4. instruction lines
    const QStringList geradas = t.GeraObsevacaoPadraoVariaveis == 1 ? linhasGeradas(t) : QStringList();
    // The order decides what is lost, as only nine lines are printed. With four generated lines
    // and seven from the title, the last two of the title's own drop out; for bank 329 the
    // generated ones would go first.
    if (layout == TLayoutBoleto::TBoleto && b.codigo == u"329")
        v.instrucoes = t.Instrucoes() + geradas;
    else
        v.instrucoes = geradas + t.Instrucoes();
    // Appended last, so these lines are the first to fall beyond the nine printed ones.
    if (b.correspondente == u"320" && layout != TLayoutBoleto::TBoleto021)
        v.instrucoes += linhasCorrespondente320(t.Cedente, !semRegistro);

    // 5. report title (the bank's name raises for a bank the engine does not know)
    b.nome = conta.Banco.Nome();
    b.digito = conta.Banco.Digito();
    v.tituloRelatorio = semRegistro
        ? QStringLiteral("Cobrança - ") + t.NumeroDocumento() + QStringLiteral(" - ") + b.nome
              + QStringLiteral(" - Sacado: ") + t.Sacado.Nome()
        : QStringLiteral(" Cobrança - ") + t.NumeroDocumento() + QStringLiteral("  ") + b.nome
              + QStringLiteral(" - Sacado: ") + t.Sacado.Nome();

    // 6. and 7. the areas
    v.comprovante = area(t, b, layout, Area::Comprovante);
    // Set after area(), whose result replaces the whole structure and would wipe an earlier value.
    v.comprovante.visivel = t.ImprimeComprovanteEntrega == aSim;
    v.recibo = area(t, b, layout, Area::Recibo);
    v.ficha = area(t, b, layout, Area::Ficha);
    v.ficha.visivel = t.ImprimeFichaRegistro == tSim;
    v.compensacao = area(t, b, layout, Area::Compensacao);

    v.vencimento = data(t.DataVencimento);
    v.numeroDocumento = t.NumeroDocumento();
    // The unregistered slip leaves the processing date and the acceptance blank, drops any
    // document kind set by the bank formatting and is the only one to receive an instalment.
    if (!semRegistro) {
        v.dataDocumento = data(t.DataDocumento);
        v.dataProcessamento = data(hoje);
        v.aceite = t.AceiteDocumento == adSim ? QStringLiteral("S") : QStringLiteral("N");
    } else {
        v.dataDocumento = data(t.DataDocumento);
        v.especieDocumento.clear();
        v.parcela = t.Parcela();
    }
    // The conditional binds last: an unregistered slip or bank 399 on any layout gives REAL.
    v.moeda = semRegistro || b.codigo == u"399" ? QStringLiteral("REAL") : QStringLiteral("R$");
    // These layouts have no CIP cell in their grid.
    if (layout == TLayoutBoleto::TBoleto104 || semRegistro)
        v.cip.clear();
    v.valorDocumento = FormatarValor(t.ValorDocumento);
    v.desconto = valorSePositivo(t.DescontoAbatimento);
    v.valorCobrado = valorSePositivo(t.ValorCobrado);
    v.outrosAcrescimos = valorSePositivo(t.ValorOutrosCreditos);
    v.semRegistro341 = layout == TLayoutBoleto::TBoleto && b.codigo == u"341" && t.CobrancaRegistrada == 0;
    // Has to follow the assignments above, which it undoes. The document value and the nosso
    // número stay.
    if (v.semRegistro341) {
        v.carteira.clear();
        v.desconto.clear();
        v.valorCobrado.clear();
        v.outrosAcrescimos.clear();
    }

    const bool sacador = conta.BoletoResponsabilidade() == u"S";
    // The delivery receipt is left out because it has no instruction box. The pointers refer to
    // the fields of v, so the areas must already be assigned, and comparing with &v.ficha singles
    // out the registration form.
    for (AreaBoleto* a : {&v.recibo, &v.ficha, &v.compensacao}) {
        if (layout == TLayoutBoleto::TBoleto104)
            a->legendaInstrucoes = !sacador ? QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)")
                : a == &v.ficha             ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                            : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)");
        else
            a->legendaInstrucoes = sacador
                ? QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)")
                : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    }
    if (semRegistro)
        v.enderecoCedente = QStringList{t.Cedente.Endereco.Rua(), t.Cedente.Endereco.Complemento()};

    const TgbEndereco& e = t.Sacado.Endereco;
    v.sacadoNome = maiusculas(t.Sacado.Nome());
    v.sacadoRua = maiusculas(e.Rua() + QStringLiteral(", ") + e.Numero() + QStringLiteral("   ") + e.Complemento());
    v.sacadoCep = maiusculas(FormatarMascara(QStringLiteral("#####\\-###;0; "), e.CEP().texto()) + QStringLiteral("    ")
                             + e.Bairro() + QStringLiteral("    ") + e.Cidade() + QStringLiteral("    ")
                             + e.Estado().texto());
    v.sacadoInscricao = inscricao(t.Sacado);
    // The second half covers an unregistered title of bank 399 that was given another layout.
    // Otherwise the write-off code repeats the nosso número as formatted above, digit included.
    const bool semBaixa = semRegistro || (b.codigo == u"399" && t.CobrancaRegistrada == 0);
    v.codigoBaixa = semBaixa ? QString() : v.nossoNumero;
    // The name decides: without one, caption, name and number all stay empty.
    if (!t.SacadoAvalista.Nome().isEmpty()) {
        v.legendaAvalista = QStringLiteral("Sacador / Avalista ");
        v.avalistaNome = maiusculas(t.SacadoAvalista.Nome());
        v.avalistaInscricao = QStringLiteral("CNPJ: ")
            + FormatarMascara(QStringLiteral("##\\.###\\.###\\/####\\-##;0; "), t.SacadoAvalista.NumeroCPFCGC());
    }

    // 8. bar code (CodigoBarra also sets ChaveASBACE for bank 021)
    const TgbCobCodBar codigo = t.CodigoBarra();
    v.codigoBarra = codigo.Codigo();
    v.linhaDigitavel = codigo.LinhaDigitavel();
    v.padraoBarras = codigo.GetPadraoBarras();
    // Left empty on the other layouts, which tells the grid to give the instructions their full
    // height.
    if (layout == TLayoutBoleto::TBoleto021)
        v.chaveAsbace = QStringLiteral("CHAVE ASBACE: ") + t.ChaveASBACE();

    // 9. the payer's receipt header
    v.linhaNoRecibo = layout == TLayoutBoleto::TBoleto104
        || ((layout == TLayoutBoleto::TBoleto || layout == TLayoutBoleto::TBoleto021)
            && t.Cedente.LinhaDigitavelRecibPagador() == u"1");
    return v;
}

} // namespace kavro::banking
