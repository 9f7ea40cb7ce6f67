/*
 * Builds the printed payment slip of a closed invoice, along with the query that feeds it and the
 * masks for its document numbers. A caller runs sqlProtocolo for one invoice and hands the rows
 * and the company's country code to protocoloPagamento, which returns a report whose single detail
 * band prints once for each title. Column names hold the parts together: fields, value functions
 * and the hiding step look up the query's aliases as text, so an alias renamed in the SQL must be
 * renamed in the layout too. Invoice and title numbers go through numeroProtocolo with the masks
 * that mascarasProtocolo picks.
 */
#include "inbound/fechamento/ProtocoloPagamento.h"

#include "platform/report/Context.h"

#include <QStringList>
#include <algorithm>

namespace kavro::inbound {

namespace {

const char* const kValorProtocolo = "#,0.00;(#,0.00)";
// Two blocks take 270 of the page height. The odd-record test in beforePrint counts on two to a
// page, so a height that lets one or three fit would put the separator in the wrong places.
constexpr double kAlturaBlocoProtocolo = 135;   // two titles a page

// Null, empty and blank text all count as not filled, so a column padded with spaces does not
// leave a lone label on the slip.
bool preenchidoProtocolo(const report::Context& c, const char* campo)
{
    const QVariant v = c.value(QString::fromLatin1(campo));
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

} // namespace

// Counts the digit positions of the mask's first section, pads the number to that many and walks
// the section once, copying digits and literals. With "000-###-#######", 1234567 becomes
// 0000001234567 over 13 positions and prints as 000-000-1234567, since the leading 0 makes every
// position print.
QString numeroProtocolo(const QString& mascara, const QVariant& valor)
{
    const QString texto = valor.toString().trimmed();
    bool inteiro = false;
    const qlonglong numero = texto.toLongLong(&inteiro);
    // Null and blank values get here as empty text, fail the conversion and come back empty. A
    // number too large for 64 bits or below zero also comes back without a mask.
    if (mascara.isEmpty() || !inteiro || numero < 0)
        return texto;
    const QStringList secoes = mascara.split(QLatin1Char(';'));
    // Zero takes the third section only when that section has text: "000-###-#######;0;_" prints
    // _, while "#;0;" goes on with its first section and prints 0.
    if (numero == 0 && secoes.size() > 2 && !secoes[2].isEmpty())
        return secoes[2];
    const QString secao = secoes[0];
    int posicoes = 0, primeiroZero = -1;
    for (const QChar c : secao)
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (c == QLatin1Char('0') && primeiroZero < 0)
                primeiroZero = posicoes;
            ++posicoes;
        }
    QString digitos = QString::number(numero);
    // Digits beyond the mask's positions go in front unformatted instead of being lost: 123
    // through "#" has an excess of 2, so 12 goes first and the one position prints 3.
    const int excesso = std::max(0, int(digitos.size()) - posicoes);
    const QString frente = digitos.left(excesso);
    digitos = digitos.mid(excesso).rightJustified(posicoes, QLatin1Char('0'));
    // Index of the first position that holds a digit of the number and not padding: 13 - 7 = 6 for
    // 1234567 over 13 positions, and 0 when there is an excess.
    const int primeiroSignificativo = int(digitos.size()) - int(QString::number(numero).size() - excesso);
    QString saida = frente;
    bool imprimiu = !frente.isEmpty();
    int p = 0;
    for (const QChar c : secao) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            const bool imprime = (primeiroZero >= 0 && p >= primeiroZero) || p >= primeiroSignificativo;
            if (imprime) {
                saida += digitos[p];
                imprimiu = true;
            }
            ++p;
        } else if (imprimiu) {
            // A literal prints only once a digit has, so "##-##" gives 5 for 5 and 1-23 for 123,
            // with no stray hyphen in front.
            saida += c;
        }
    }
    return saida;
}

QString sqlProtocolo()
{
    // EXISTS keeps a title with several due-date rows to a single line. V2 has no invoice filter,
    // so a title tied to the due dates of another invoice is not picked up here through the key it
    // carries. A title that names no favoured supplier shows its own supplier's seller and
    // account, and the title's key settles the order among equal due dates.
    return QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.DATA_VENCIMENTO, N.CHAVE_ACESSO_NFE CHAVE, F.CGC CGC_FORNECEDOR,"
        "       F.RAZAO_SOCIAL, F.NOME_FANTASIA, F.ENDERECO, F.CEP, F.CIDADE, F.UF, T.DATA_EMISSAO,"
        "       T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.NUMERO_TITULO, T.VALOR, N.NOTA_ENTRADA, N.DATA_ENTRADA,"
        "       C.DESCRICAO CATEGORIA, N.VALOR_TOTAL VALOR_NOTA, T.NUMERO_TITULO_BANCO, TP.OBSERVACAO,"
        "       E.DESCRICAO ESPECIE, FAV.NOME_VENDEDOR NOME_VENDEDOR_FAV, FAV.CODIGO_BANCO BANCO_FAV, FAV.CODIGO_AGENCIA AGENCIA_FAV,"
        "       FAV.DIGITO_AGENCIA DIGITO_AGENCIA_FAV, FAV.CONTA_CORRENTE_FORNECEDOR CONTA_FAV,"
        "       FAV.DIGITO_CONTA_CORRENTE DIGITO_CONTA_FAV"
        "  FROM KAVRO_FIN.V_TITULO_PAGAR T"
        "  JOIN KAVRO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR FAV ON FAV.CODIGO_FORNECEDOR = COALESCE(TP.CODIGO_FAVORECIDO, T.CODIGO_FORNECEDOR)"
        "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        "  LEFT JOIN KAVRO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE T.ORIGEM <> 'A'"
        "   AND (EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
        "                 WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        "                   AND V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        "        OR (T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        "            AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V2"
        "                             WHERE V2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)))"
        " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
}

// Without a configuration row both masks stay empty. Outside 5860 only the title has a mask, and
// "#;0;" adds no separators but drops leading zeros, so 00123 prints as 123.
MascarasProtocolo mascarasProtocolo(const QVariant& codigoPaisEmpresa)
{
    if (codigoPaisEmpresa.isNull())
        return {};
    if (codigoPaisEmpresa.toInt() == 5860)
        return {QStringLiteral("000-###-#######;0;_"), QStringLiteral("000-###-#######-#;0;")};
    return {QString(), QStringLiteral("#;0;")};
}

std::unique_ptr<report::Report> protocoloPagamento(const report::DataSource& titulos, const QVariant& codigoPaisEmpresa)
{
    using report::makeFont;
    auto r = std::make_unique<report::Report>();
    r->title = QStringLiteral("Protocolo de Pagamento");
    r->page.margins = QMarginsF(10, 10, 10, 10);
    r->setDataSource(&titulos);
    const MascarasProtocolo mascaras = mascarasProtocolo(codigoPaisEmpresa);

    report::Band& b = r->addBand(report::BandKind::Detail, kAlturaBlocoProtocolo);
    b.addText({0, 0, 190, 8}, QStringLiteral("Protocolo de Pagamento")).setFont(makeFont(14, true)).setAlignment(Qt::AlignCenter);
    // Both helpers hold the band by reference and serve only while it is being built; nothing the
    // report stores may keep them.
    auto rotulo = [&b](double x, double y, double w, const QString& texto) {
        b.addText({x, y, w, 4}, texto).setFont(makeFont(7, true));
    };
    auto campo = [&b](double x, double y, double w, const char* nome, const QString& mascara = {}) -> report::TextElement& {
        report::TextElement& e = b.addField({x, y, w, 5}, QString::fromLatin1(nome), mascara);
        // beforePrint finds elements by this name, so a field named otherwise would stay visible
        // when its data is empty.
        e.name = QString::fromLatin1(nome);
        return e;
    };
    rotulo(0, 10, 30, QStringLiteral("Vencimento:"));
    campo(30, 10, 30, "DATA_VENCIMENTO", QStringLiteral("dd/mm/yyyy"));
    rotulo(65, 10, 20, QStringLiteral("Chave:"));
    campo(85, 10, 105, "CHAVE");
    rotulo(0, 17, 30, QStringLiteral("CNPJ:"));
    campo(30, 17, 40, "CGC_FORNECEDOR");
    rotulo(75, 17, 20, QStringLiteral("Fornecedor:"));
    campo(95, 17, 95, "RAZAO_SOCIAL");
    rotulo(0, 24, 30, QStringLiteral("Fantasia:"));
    campo(30, 24, 160, "NOME_FANTASIA");
    campo(30, 30, 160, "ENDERECO");
    // Joins just the filled parts, so a missing CEP leaves city and state with one hyphen between
    // them and none in front.
    b.addValue({30, 36, 160, 5}, [](const report::Context& c) {
        QStringList partes;
        for (const char* f : {"CEP", "CIDADE", "UF"})
            if (preenchidoProtocolo(c, f))
                partes << c.value(QString::fromLatin1(f)).toString().trimmed();
        return QVariant(partes.join(QStringLiteral(" - ")));
    });
    rotulo(0, 44, 30, QStringLiteral("Emissão:"));
    campo(30, 44, 30, "DATA_EMISSAO", QStringLiteral("dd/mm/yyyy"));
    rotulo(65, 44, 20, QStringLiteral("Empresa:"));
    campo(85, 44, 20, "CODIGO_EMPRESA");
    rotulo(110, 44, 30, QStringLiteral("Empresa Local:"));
    campo(140, 44, 20, "CODIGO_EMPRESA_LOCAL");
    rotulo(0, 51, 30, QStringLiteral("Título:"));
    // The mask is captured by value because the function is called when the report prints, after
    // mascaras has gone out of scope.
    b.addValue({30, 51, 45, 5}, [m = mascaras.titulo](const report::Context& c) {
        return QVariant(numeroProtocolo(m, c.value(QStringLiteral("NUMERO_TITULO"))));
    });
    rotulo(80, 51, 20, QStringLiteral("Valor:"));
    campo(100, 51, 35, "VALOR", QString::fromLatin1(kValorProtocolo)).setAlignment(Qt::AlignRight);
    rotulo(140, 51, 20, QStringLiteral("Espécie:"));
    campo(160, 51, 30, "ESPECIE");
    rotulo(0, 58, 30, QStringLiteral("Nota Fiscal:"));
    b.addValue({30, 58, 45, 5}, [m = mascaras.notaEntrada](const report::Context& c) {
        const QVariant v = c.value(QStringLiteral("NOTA_ENTRADA"));
        // Going through a double lets text such as 1234.00 pass numeroProtocolo's whole-number
        // test. A null stays null and prints empty, not as zero.
        return QVariant(numeroProtocolo(m, v.isNull() ? QVariant() : QVariant(qlonglong(v.toDouble()))));
    });
    rotulo(80, 58, 20, QStringLiteral("Entrada:"));
    campo(100, 58, 30, "DATA_ENTRADA", QStringLiteral("dd/mm/yyyy"));
    rotulo(135, 58, 25, QStringLiteral("Valor Nota:"));
    campo(160, 58, 30, "VALOR_NOTA", QString::fromLatin1(kValorProtocolo)).setAlignment(Qt::AlignRight);
    rotulo(0, 65, 30, QStringLiteral("Categoria:"));
    campo(30, 65, 160, "CATEGORIA");
    rotulo(0, 72, 30, QStringLiteral("Número Boleto:"));
    campo(30, 72, 160, "NUMERO_TITULO_BANCO");
    rotulo(0, 79, 30, QStringLiteral("Observações"));
    campo(30, 79, 160, "OBSERVACAO").setWordWrap();

    // the favoured supplier's seller and bank account, each only when filled
    b.addText({0, 92, 30, 4}, QStringLiteral("Vendedor:")).setFont(makeFont(7, true)).name = QStringLiteral("RotuloVendedor");
    campo(30, 92, 160, "NOME_VENDEDOR_FAV");
    const struct {
        const char* rotulo;
        double x;
        const char* campo;
    } banco[] = {{"Banco:", 0, "BANCO_FAV"},          {"Agência:", 40, "AGENCIA_FAV"}, {"Dígito:", 80, "DIGITO_AGENCIA_FAV"},
                 {"Conta:", 110, "CONTA_FAV"},       {"Dígito:", 160, "DIGITO_CONTA_FAV"}};
    for (const auto& c : banco) {
        // Two of the labels read the same, so the element name comes from the column; beforePrint
        // relies on this "Rotulo" prefix to hide a label with its field.
        b.addText({c.x, 99, 15, 4}, QString::fromUtf8(c.rotulo)).setFont(makeFont(7, true)).name =
            QStringLiteral("Rotulo") + QString::fromLatin1(c.campo);
        campo(c.x + 15, 99, 25, c.campo);
    }

    // signatures
    const char* const assinaturas[] = {"Autorização", "Conferência", "Recepção"};
    // The boxes start at 0, 64 and 128 and are 60 wide, which leaves gaps of 4 and ends at 188,
    // inside the block's 190.
    for (int i = 0; i < 3; ++i) {
        b.addBox({i * 64.0, 108, 60, 18});
        b.addText({i * 64.0, 121, 60, 4}, QString::fromUtf8(assinaturas[i])).setAlignment(Qt::AlignCenter);
    }
    b.addLine({0, kAlturaBlocoProtocolo - 3}, {190, kAlturaBlocoProtocolo - 3}, 0.2).name = QStringLiteral("ppLine1");

    // The same band serves all titles, so visibility is set both ways each time; only switching it
    // off would keep the parts hidden for the titles that follow. The separator shows under
    // records 1 and 3, not under 2 and 4.
    b.beforePrint = [](report::Band& band, const report::Context& c) {
        // the separator between the two titles of a page; none under the second
        if (report::Element* linha = band.element(QStringLiteral("ppLine1")))
            linha->visible = c.recordNumber() % 2 != 0;
        const bool vendedor = preenchidoProtocolo(c, "NOME_VENDEDOR_FAV");
        for (const char* n : {"RotuloVendedor", "NOME_VENDEDOR_FAV"})
            if (report::Element* e = band.element(QString::fromLatin1(n)))
                e->visible = vendedor;
        // The bank code alone decides for the whole row: an agency or account without a bank is
        // hidden together with its label.
        const bool contaBanco = preenchidoProtocolo(c, "BANCO_FAV");
        for (const char* n : {"BANCO_FAV", "AGENCIA_FAV", "DIGITO_AGENCIA_FAV", "CONTA_FAV", "DIGITO_CONTA_FAV"}) {
            for (const QString& nome : {QString::fromLatin1(n), QStringLiteral("Rotulo") + QString::fromLatin1(n)})
                if (report::Element* e = band.element(nome))
                    e->visible = contaBanco;
        }
    };
    return r;
}

} // namespace kavro::inbound
