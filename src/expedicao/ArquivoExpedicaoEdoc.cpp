/*
 * Builds the expedition file of an invoice in the layout chosen for the client and hands it over
 * as an e-mail notification. enviarArquivoExpedicaoClientes walks the selected notes, checks each
 * client's layout and preference, and passes the layout's fields to gerarArquivoExpedicao. That
 * method reads the data, has textoArquivoExpedicao write it in the format given by the layout's
 * letter, and calls enviarArquivoExpedicaoEmail once per address. FcontrolaExibicaoMSGExpedicao
 * and vExisteAutoTexto carry the outcome back for the closing message.
 */
#include "expedicao/ArquivoExpedicaoEdoc.h"

#include "core/U_KAVRO_Sessao.h"
#include "expedicao/MascarasLayoutEdoc.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "integrations/INotificacao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace kavro::edoc {
namespace {

const QString kBaseExpedicao = QStringLiteral("Data_Base");
const QString kCrLfExpedicao = QStringLiteral("\r\n");

bool nuloExpedicao(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Null and blank text count as 0. Text may use a decimal comma: "12,5" gives 12.5, but "1.234,5"
// becomes "1.234.5" and is refused with an Error that quotes the text as it came.
double numeroExpedicao(const QVariant& v)
{
    if (nuloExpedicao(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("\"%1\" não é um número válido").arg(t));
        return d;
    }
    return v.toDouble();
}

// NUM(v) of a number column, with the single blank of a Null under a "9" mask.
QString valorNumeroExpedicao(const ColunaExpedicao& c, const QVariant& valor)
{
    if (nuloExpedicao(valor) && c.formato.startsWith(QLatin1Char('9')))
        return QStringLiteral(" ");
    // A Null that reaches this point, for instance under a mask starting with "0", is formatted as
    // the number 0.
    return formatarNumeroMascara(c.formato, numeroExpedicao(valor));
}

// DATEFMT when the text reads as a date; nullopt otherwise.
bool dataReescritaExpedicao(const ColunaExpedicao& c, const QString& bruto, QString& saida)
{
    // Reports success as a bool; saida is written only when it returns true. The time part is set
    // to midnight, since only a date was read.
    const QDate d = lerDataEstacao(bruto);
    if (!d.isValid())
        return false;
    saida = formatarDataEstacao(c.formato, QDateTime(d, QTime(0, 0)));
    return true;
}

} // namespace

// The data type wins over the name, and the name tested is the field's description from the
// layout, so changing a description can change how a column is written. The order of the tests
// matters: "Data Hora" starts with "Data" and is treated as a date, although it also contains
// "HORA". Only the "HORA" test ignores case.
TipoCampoExpedicao tipoCampoExpedicao(const ColunaExpedicao& c)
{
    if (c.numero)
        return TipoCampoExpedicao::Numero;
    if (c.nome.left(10) == QLatin1String("Texto Fixo"))
        return TipoCampoExpedicao::TextoFixo;
    if (c.nome.left(4) == QLatin1String("Data"))
        return TipoCampoExpedicao::Data;
    if (c.nome.toUpper().contains(QLatin1String("HORA")))
        return TipoCampoExpedicao::Hora;
    if (c.nome.left(5) == QLatin1String("Zeros"))
        return TipoCampoExpedicao::Zeros;
    return TipoCampoExpedicao::Simples;
}

QString valorPosicionalExpedicao(const ColunaExpedicao& c, const QVariant& valor)
{
    const TipoCampoExpedicao tipo = tipoCampoExpedicao(c);
    if (tipo == TipoCampoExpedicao::Numero)
        return valorNumeroExpedicao(c, valor);
    QString bruto;
    // For fixed text the mask is the content itself, and the row's value is not used.
    if (tipo == TipoCampoExpedicao::TextoFixo)
        bruto = c.formato;
    else if (tipo == TipoCampoExpedicao::Data)
        bruto = textoValorEstacao(valor);
    else if (tipo == TipoCampoExpedicao::Hora)
        bruto = formatarDataHoraMascara(textoValorEstacao(valor), c.formato);
    else if (c.formato.startsWith(QLatin1Char('0')) || c.formato.startsWith(QLatin1Char('9')))
        bruto = formatarNumeroMascara(c.formato, numeroExpedicao(valor));
    else
        bruto = preencherDireita(c.formato, valor);
    QString data;
    // Tried for every kind except numbers, so a plain text that reads as a date also comes out in
    // the column's date format.
    if (dataReescritaExpedicao(c, bruto, data))
        return data;
    // Fixed text is left out because a 9 in it is content and not a mask position.
    if (c.formato.contains(QLatin1Char('9')) && tipo != TipoCampoExpedicao::TextoFixo)
        return formatarTextoMascara(c.formato, bruto);
    return bruto;
}

QString valorDelimitadoExpedicao(const ColunaExpedicao& c, const QVariant& valor, QChar letra)
{
    const TipoCampoExpedicao tipo = tipoCampoExpedicao(c);
    if (tipo == TipoCampoExpedicao::Numero)
        return valorNumeroExpedicao(c, valor);
    QString bruto;
    if (tipo == TipoCampoExpedicao::TextoFixo) {
        bruto = c.formato;
        // A separator inside fixed text would add a column to the row, so it becomes a blank:
        // "A;B" is written as "A B" in a P file.
        if (letra == QLatin1Char('P'))
            bruto.replace(QLatin1Char(';'), QLatin1Char(' '));
        else if (letra == QLatin1Char('I'))
            bruto.replace(QLatin1Char('|'), QLatin1Char(' '));
    } else if (tipo == TipoCampoExpedicao::Zeros) {
        bruto = c.formato;
    } else if (tipo == TipoCampoExpedicao::Hora) {
        bruto = formatarDataHoraMascara(textoValorEstacao(valor), c.formato);
    } else {
        // Makes "1,5" into "1.5" before the date test and the mask see it.
        bruto = textoValorEstacao(valor).replace(QLatin1Char(','), QLatin1Char('.'));
    }
    QString data;
    if (dataReescritaExpedicao(c, bruto, data))
        return data;
    // Files of letter T take the raw text without the text mask.
    if (letra != QLatin1Char('T') && c.formato.contains(QLatin1Char('9')) && tipo != TipoCampoExpedicao::TextoFixo)
        return formatarTextoMascara(c.formato, bruto);
    return bruto;
}

QString extensaoArquivoExpedicao(const QString& letra)
{
    if (letra == QLatin1String("F") || letra == QLatin1String("T") || letra == QLatin1String("P") || letra == QLatin1String("I"))
        return QStringLiteral(".txt");
    if (letra == QLatin1String("E"))
        return QStringLiteral(".csv");
    if (letra == QLatin1String("J"))
        return QStringLiteral(".json");
    // An empty extension marks an unknown letter; gerarArquivoExpedicao then stops before it
    // creates a file.
    return {};
}

namespace {

QString textoJsonExpedicao(const QString& t)
{
    QString s = QStringLiteral("\"");
    for (const QChar ch : t) {
        switch (ch.unicode()) {
        case '"': s += QLatin1String("\\\""); break;
        case '\\': s += QLatin1String("\\\\"); break;
        case '\n': s += QLatin1String("\\n"); break;
        case '\r': s += QLatin1String("\\r"); break;
        case '\t': s += QLatin1String("\\t"); break;
        default:
            if (ch.unicode() < 0x20)
                s += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                s += ch;
        }
    }
    return s + QLatin1Char('"');
}

QString numeroJsonExpedicao(const QVariant& v)
{
    const double d = numeroExpedicao(v);
    // Fifteen significant digits keep 0.1 as 0.1 instead of showing binary rounding. The column's
    // mask is not used, the decimal sign is a point whatever the locale, and a Null is written as
    // 0.
    return QString::number(d, 'g', 15);
}

QString valorJsonExpedicao(const ColunaExpedicao& c, const QVariant& valor)
{
    const TipoCampoExpedicao tipo = tipoCampoExpedicao(c);
    if (tipo == TipoCampoExpedicao::Numero)
        return numeroJsonExpedicao(valor);
    QString texto = tipo == TipoCampoExpedicao::TextoFixo ? c.formato : textoValorEstacao(valor);
    QString data;
    // Dates are the only values that use the mask here; other texts keep their raw form.
    if (dataReescritaExpedicao(c, texto, data))
        texto = data;
    return textoJsonExpedicao(texto);
}

} // namespace

// Writes the whole file as one text, one line per row, except for J, which puts all the rows into
// one array on a single line. An Error raised by a column's value leaves as FalhaColunaExpedicao
// with the column's position and name.
QString textoArquivoExpedicao(const QString& letra, const std::vector<ColunaExpedicao>& colunas,
                              const std::vector<std::vector<QVariant>>& linhas)
{
    QString texto;
    // Index of the column being formatted. The valor helper sets it before each call, so the
    // handler at the end knows which column failed.
    int atual = 0;
    auto valor = [&](const std::vector<QVariant>& linha, int i, const std::function<QString(const ColunaExpedicao&, const QVariant&)>& regra) {
        atual = i;
        // A row shorter than the column list yields Null values for the missing columns.
        return regra(colunas[size_t(i)], i < int(linha.size()) ? linha[size_t(i)] : QVariant());
    };
    const auto posicional = [](const ColunaExpedicao& c, const QVariant& v) { return valorPosicionalExpedicao(c, v); };
    const int n = int(colunas.size());
    try {
        // Only this format starts with a line of column names, and it has one even when there are
        // no rows.
        if (letra == QLatin1String("E")) {
            QStringList nomes;
            for (const ColunaExpedicao& c : colunas)
                nomes << c.nome;
            texto += nomes.join(QLatin1Char(';')) + kCrLfExpedicao;
        }
        if (letra == QLatin1String("J"))
            texto += QLatin1Char('[');
        bool primeiraLinha = true;
        for (const std::vector<QVariant>& linha : linhas) {
            QString l;
            if (letra == QLatin1String("F")) {
                for (int i = 0; i < n; ++i)
                    l += valor(linha, i, posicional);
            } else if (letra == QLatin1String("T")) {
                const auto delimitado = [](const ColunaExpedicao& c, const QVariant& v) { return valorDelimitadoExpedicao(c, v, QLatin1Char('T')); };
                for (int i = 0; i < n; ++i) {
                    // In later columns a remaining comma becomes a point, because the comma is the
                    // separator: "12,50" is added as ",12.50". The outer trim can only remove
                    // blanks at the end, since the text starts with the comma.
                    if (i == 0)
                        l = valor(linha, i, delimitado).trimmed();
                    else
                        l += (QStringLiteral(",") + valor(linha, i, delimitado).replace(QLatin1Char(','), QLatin1Char('.'))).trimmed();
                }
            } else if (letra == QLatin1String("P") || letra == QLatin1String("I")) {
                const QChar sep = letra.at(0) == QLatin1Char('P') ? QLatin1Char(';') : QLatin1Char('|');
                const auto delimitado = [sep](const ColunaExpedicao& c, const QVariant& v) {
                    return valorDelimitadoExpedicao(c, v, sep == QLatin1Char(';') ? QLatin1Char('P') : QLatin1Char('I'));
                };
                for (int i = 0; i < n; ++i) {
                    // The first column follows the positional rule and the others the delimited
                    // one. A blank value still leaves its separator, so columns keep their place:
                    // A, blank and C give "A;;C" in a P file.
                    if (i == 0)
                        l = valor(linha, i, posicional).trimmed();
                    else
                        l += (QString(sep) + valor(linha, i, delimitado).trimmed()).trimmed();
                }
            } else if (letra == QLatin1String("E")) {
                QStringList partes;
                for (int i = 0; i < n; ++i) {
                    const QString v = valor(linha, i, posicional);
                    // Numbers keep the blanks their mask produced, while texts lose the padding
                    // that the positional rule added.
                    partes << (colunas[size_t(i)].numero ? v : v.trimmed());
                }
                l = partes.join(QLatin1Char(';'));
            } else if (letra == QLatin1String("J")) {
                QStringList membros;
                for (int i = 0; i < n; ++i)
                    membros << textoJsonExpedicao(colunas[size_t(i)].nome) + QLatin1Char(':')
                                   + valor(linha, i, [](const ColunaExpedicao& c, const QVariant& v) { return valorJsonExpedicao(c, v); });
                // The comma goes before each object except the first, so none is left over after
                // the last one.
                if (!primeiraLinha)
                    texto += QLatin1Char(',');
                texto += QLatin1Char('{') + membros.join(QLatin1Char(',')) + QLatin1Char('}');
                primeiraLinha = false;
                // Skips the line end that is added to the rows of the other formats.
                continue;
            } else {
                // An unknown letter gives an empty text as soon as there is a row to write.
                return {};
            }
            texto += l + kCrLfExpedicao;
        }
        // Without rows the result is "[]" and a line end, which is still valid JSON.
        if (letra == QLatin1String("J"))
            texto += QLatin1Char(']') + kCrLfExpedicao;
    } catch (const Error& e) {
        // The position is shown counting from 1: a failure in the second column, named Peso, is
        // reported as "2 - Peso".
        const QString nome = atual < n ? colunas[size_t(atual)].nome : QString();
        throw FalhaColunaExpedicao{QStringLiteral("%1 - %2").arg(atual + 1).arg(nome), e.message()};
    }
    return texto;
}

// --- The follow-up over the database

ArquivoExpedicaoEdoc::ArquivoExpedicaoEdoc(ContextoArquivoExpedicao contexto) : c_(std::move(contexto)) {}

void ArquivoExpedicaoEdoc::vermelho(const QString& texto)
{
    // Every red message withdraws the sign of success, so the closing message of
    // enviarArquivoExpedicaoClientes does not follow a failure of the last note.
    FcontrolaExibicaoMSGExpedicao = 0;
    if (c_.log)
        c_.log(texto, Qt::red);
}

QString ArquivoExpedicaoEdoc::formatoArquivoLayout(double idLayout)
{
    db::Query q(kBaseExpedicao);
    q.sql() << "SELECT FORMATO FROM KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :PARAMETRO";
    q.paramByName("PARAMETRO").setAsFloat(idLayout);
    q.open();
    // A layout that does not exist gives an empty letter, which has no extension and therefore
    // produces no file.
    return q.eof() ? QString() : q.field(0).asString();
}

// Handles the selection row by row. A row whose client has an unusable layout, has not asked for
// the file or has a layout without fields is passed over, and the loop goes on with the next.
void ArquivoExpedicaoEdoc::enviarArquivoExpedicaoClientes(db::Query& selecao)
{
    db::Query cliente(kBaseExpedicao);
    cliente.sql() << "SELECT CLI.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, CLI.ID_LAYOUT_ARQUIVO_EXP_REC"
                  << "  FROM KAVRO_VEN.ENTIDADE ENT, KAVRO_FIN.CLIENTE CLI"
                  << " WHERE ENT.ID_ENTIDADE = CLI.ID_ENTIDADE"
                  << "   AND ENT.ID_ENTIDADE = :ID_ENTIDADE_DEST";
    bool primeiraVez = true;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // Reset for each row, so after the loop the flag tells only how the last row ended.
        FcontrolaExibicaoMSGExpedicao = 0;
        const double entidade = selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat();
        cliente.close();
        cliente.paramByName("ID_ENTIDADE_DEST").setAsFloat(entidade);
        cliente.open();
        const QVariant layout = cliente.eof() ? QVariant() : cliente.fieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC")).value();

        // Returns 'A' for an inactive layout and 'B' for an active one of another kind. The two
        // conditions on ATIVO exclude each other, and no row means that neither objection applies.
        db::Query verifica(kBaseExpedicao);
        verifica.sql() << "SELECT 'A' AS QUERY FROM KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC"
                       << " WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto AND ATIVO = 0"
                       << "UNION ALL"
                       << "SELECT 'B' AS QUERY FROM KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC"
                       << " WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto AND ATIVO = 1 AND EXPEDICAO = 0";
        verifica.paramByName("id_layout_parameto").setValue(layout);
        verifica.open();
        if (!verifica.eof()) {
            const QString inicio = QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + textoValorEstacao(layout)
                                   + QStringLiteral(" parametrizado nas Preferências do Cliente ") + textoValorEstacao(entidade);
            vermelho(inicio + (verifica.field(0).asString() == QLatin1String("A") ? QStringLiteral(" não está Ativo.")
                                                                                   : QStringLiteral(" não é do tipo Expedição.")));
            continue;
        }
        if (cliente.eof() || cliente.fieldByName(QStringLiteral("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL")).asInteger() != 1)
            continue;
        // The two opening messages appear once per run, and only when some client is to receive a
        // file.
        if (primeiraVez) {
            c_.log(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), Qt::black);
            c_.log(QStringLiteral("Carregando parâmetros..."), Qt::black);
            primeiraVez = false;
        }
        db::Query campos(kBaseExpedicao);
        campos.sql() << "SELECT TABELA.CAMPO, D.DESCRICAO, TABELA.FORMATO"
                     << "  FROM KAVRO_VEN.V_ARQUIVO_EXPEDICAO TABELA, KAVRO_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D"
                     << " WHERE TABELA.CAMPO = D.CAMPO"
                     << "   AND TABELA.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC"
                     << " ORDER BY TABELA.ORDEM";
        campos.paramByName("ID_LAYOUT_ARQUIVO_EXP_REC").setValue(layout);
        campos.open();
        // Each entry holds field, description and format in that order, and gerarArquivoExpedicao
        // relies on these positions. The order of the entries is the order of the file's columns.
        std::vector<QStringList> lista;
        for (; !campos.eof(); campos.next())
            lista.push_back({campos.field(0).asString(), campos.field(1).asString(), campos.field(2).asString()});
        if (!lista.empty())
            gerarArquivoExpedicao(lista, selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                                  selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                                  selecao.fieldByName(QStringLiteral("NOME_DEST")).asString(), layout.toDouble(),
                                  selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat(), entidade);
    }
    // Needs both signs: the last row got as far as writing without a red message, and the last
    // attempt to send found an automatic text.
    if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
        c_.log(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), Qt::black);
}

// Builds, writes, sends and deletes the file of one invoice. Apart from Abort, failures derived
// from std::exception end as a red message here, so the caller can go on with the next invoice.
void ArquivoExpedicaoEdoc::gerarArquivoExpedicao(const std::vector<QStringList>& campos, const QString& numeroDocumento, double codigoEmpresa,
                                                 const QString& /*nomeDestinatario*/, double idLayout, double idNotaFiscal, double idEntidadeDest)
{
    // Names the field being worked on for the message in the handler below. It is emptied once the
    // fields are checked and set again if a column fails while the text is built.
    QString rotulo;
    QString caminho;
    try {
        db::Query email(kBaseExpedicao);
        if (c_.emailSemParametrosEdoc) {
            email.sql() << "SELECT e.id_entidade, e.email, e.tipo_mail, e.id_cliente_mail"
                        << "  FROM kavro_ven.entidade_email e"
                        << " WHERE e.tipo_mail = 'FA' AND e.id_entidade = :id_entidade"
                        << " GROUP BY e.id_entidade, e.email, e.tipo_mail, e.id_cliente_mail"
                        << " ORDER BY e.email";
        } else {
            // The parameters table is joined without a link to the address, so a company without a
            // row there gets no addresses at all. This form alone has the codigo_empresa
            // parameter, which is why it is bound inside this branch.
            email.sql() << "SELECT x.id_entidade, x.email, x.tipo_mail, x.id_cliente_mail, p.servidor_smtp, p.email_remetente,"
                        << "       p.porta_smtp, p.usuario_aut_smtp"
                        << "  FROM (SELECT e.id_entidade, e.email, e.tipo_mail, e.id_cliente_mail"
                        << "          FROM kavro_ven.entidade_email e"
                        << "         WHERE e.tipo_mail = 'FA' AND e.id_entidade = :id_entidade"
                        << "         GROUP BY e.id_entidade, e.email, e.tipo_mail, e.id_cliente_mail) x,"
                        << "       kavro_nfe.parametros p"
                        << " WHERE p.codigo_empresa = :codigo_empresa"
                        << " ORDER BY x.email";
            email.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
        }
        email.paramByName("id_entidade").setAsFloat(idEntidadeDest);
        email.open();

        // Only columns of the data view are read; the caption is the file's column name.
        db::Query colunasVista(kBaseExpedicao);
        // The condition is never true, so the query brings no rows and serves only to learn the
        // view's column names.
        colunasVista.sql() << "SELECT * FROM KAVRO_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC WHERE 1 = 0";
        colunasVista.open();
        QHash<QString, QString> daVista;
        for (const QString& nome : colunasVista.fieldNames())
            daVista.insert(nome.toUpper(), nome);
        std::vector<ColunaExpedicao> colunas;
        QStringList selecionadas;
        for (size_t i = 0; i < campos.size(); ++i) {
            const QString campo = campos[i].value(0).trimmed().toUpper();
            rotulo = QStringLiteral("%1 - %2").arg(i + 1).arg(campos[i].value(1));
            // A column name cannot be bound as a parameter and has to be part of the SQL text. It
            // is therefore looked up among the view's columns first, ignoring case, and the view's
            // own spelling is what gets used.
            if (!daVista.contains(campo))
                throw Error(QStringLiteral("O campo \"%1\" não existe nos dados da expedição").arg(campos[i].value(0)));
            selecionadas << QStringLiteral("TMP.") + daVista.value(campo);
            // Mask and number flag are still empty here; the mask query and the data types fill
            // them in below.
            colunas.push_back({campos[i].value(1), QString(), false});
        }
        rotulo.clear();

        // The masks by position, as the layout's fields numbered in their order.
        db::Query formatos(kBaseExpedicao);
        formatos.sql() << "SELECT C.FORMATO"
                       << "  FROM KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS C, KAVRO_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D"
                       << " WHERE C.CAMPO = D.CAMPO AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT"
                       << " ORDER BY C.ORDEM";
        formatos.paramByName("ID_LAYOUT").setAsFloat(idLayout);
        formatos.open();
        // The first mask goes to the first column and so on, so this query must return the fields
        // in the same order as the list in campos. When there are fewer masks than columns, the
        // remaining ones stay empty.
        for (size_t i = 0; i < colunas.size() && !formatos.eof(); ++i, formatos.next())
            colunas[i].formato = formatos.field(0).asString();

        db::Query dados(kBaseExpedicao);
        // The fields are joined with a line break and a comma: two fields A and B give "TMP.A",
        // then " ,TMP.B" on the next line.
        dados.sql() << "SELECT" << ("  " + selecionadas.join(QStringLiteral("\n ,"))) << "FROM ( SELECT V.*"
                    << "FROM KAVRO_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V"
                    << "WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
                    << ") TMP";
        dados.paramByName("ID_NOTA_FISCAL").setAsFloat(idNotaFiscal);
        dados.open();
        if (dados.eof()) {
            vermelho(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio "
                                    "do Arquivo por E-mail!"));
            return;
        }
        for (int i = 0; i < dados.fieldCount() && size_t(i) < colunas.size(); ++i) {
            const db::FieldType t = dados.field(i).dataType();
            // Must be set before the text is built, because tipoCampoExpedicao looks at this flag
            // first. The type comes from the result set and not from the layout.
            colunas[size_t(i)].numero = t == db::FieldType::Float || t == db::FieldType::Integer;
        }
        std::vector<std::vector<QVariant>> linhas;
        for (; !dados.eof(); dados.next()) {
            std::vector<QVariant> linha;
            linha.reserve(size_t(dados.fieldCount()));
            for (int i = 0; i < dados.fieldCount(); ++i)
                linha.push_back(dados.field(i).value());
            linhas.push_back(std::move(linha));
        }

        // Set once there is data to write; any later red message puts it back to 0.
        FcontrolaExibicaoMSGExpedicao = 1;
        const QString letra = formatoArquivoLayout(idLayout);
        const QString extensao = extensaoArquivoExpedicao(letra);
        if (extensao.isEmpty())
            return;
        // Folder and name are joined without a separator, so pasta has to end with one. Document
        // 123 in an E layout gives EXPEDICAO_NF123.csv.
        caminho = c_.pasta + QStringLiteral("EXPEDICAO_NF") + numeroDocumento + extensao;
        QFile::remove(caminho);
        QString texto;
        try {
            texto = textoArquivoExpedicao(letra, colunas, linhas);
        } catch (const FalhaColunaExpedicao& f) {
            // Takes over the failing column's label and goes on as an Error, so the handler at the
            // end can name the column in its message.
            rotulo = f.rotulo;
            throw Error(f.mensagem);
        }
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
        const QByteArray bytes = textoWindows1252(texto);
        // Writing fewer bytes than the text has counts as a failure too.
        if (arquivo.write(bytes) != bytes.size())
            throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, arquivo.errorString()));
        // Closed before the sending starts, so the complete content is on disk when the path is
        // handed over as an attachment.
        arquivo.close();

        const QString idTexto = textoValorEstacao(idNotaFiscal);
        bool algum = false;
        for (email.first(); !email.eof(); email.next()) {
            algum = true;
            enviarArquivoExpedicaoEmail(caminho, email.fieldByName(QStringLiteral("email")).asString(), codigoEmpresa, numeroDocumento, idTexto);
        }
        // The file lives only until the last address has been handled, so whatever receives its
        // path must have finished with it when the call returns.
        QFile::remove(caminho);
        if (!algum)
            vermelho(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento ")
                     + numeroDocumento + QStringLiteral("!"));
    } catch (const Abort&) {
        // Abort is passed on untouched and not logged, so it ends the whole run instead of one
        // invoice.
        throw;
    } catch (const std::exception& e) {
        vermelho(QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o campo ")
                 + rotulo + QStringLiteral(" com problema de formato.")
                 + QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ") + exceptionMessage(e));
    }
}

// Records one notification for one address, with subject and message from the automatic text set
// for the company. Without such a setting it logs the reason and records nothing.
void ArquivoExpedicaoEdoc::enviarArquivoExpedicaoEmail(const QString& arquivo, const QString& destinatario, double codigoEmpresa,
                                                       const QString& /*numeroDocumento*/, const QString& idNotaFiscal)
{
    db::Query texto(kBaseExpedicao);
    texto.sql() << "SELECT P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL, PN.REMETENTE_DEFAULT, AT.MENSAGEM, AT.ASSUNTO"
                << "  FROM KAVRO_VEN.PARAMETROS P"
                << "  LEFT JOIN KAVRO.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL"
                << "  LEFT JOIN KAVRO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = 7"
                << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                << "   AND P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL IS NOT NULL";
    texto.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    texto.open();
    // Kept in a member because enviarArquivoExpedicaoClientes reads it after its loop. The outer
    // joins let the row come back whenever the setting is filled, even if the text or the process
    // itself is not found.
    vExisteAutoTexto = !texto.eof();
    if (!vExisteAutoTexto) {
        vermelho(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! Por favor, "
                                "verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!"));
        return;
    }
    const QString pedido = c_.numeroPedido ? c_.numeroPedido() : QString();
    // Matches the mark in upper or lower case: with order 4512, "Pedido <numero_pedido>" becomes
    // "Pedido 4512". Without a callback for the order number the mark is simply removed.
    const QRegularExpression marca(QStringLiteral("<NUMERO_PEDIDO>"), QRegularExpression::CaseInsensitiveOption);
    integrations::LinhaNotificacao linha;
    // The same process number as in the query's join, which supplies the sender; the two have to
    // change together.
    linha.idProcesso = 7;
    linha.remetente = texto.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString();
    linha.destinatario = destinatario;
    linha.assunto = texto.fieldByName(QStringLiteral("ASSUNTO")).asString().replace(marca, pedido);
    linha.mensagem = texto.fieldByName(QStringLiteral("MENSAGEM")).asString().replace(marca, pedido);
    // Table and key tie the notification to the invoice it belongs to.
    linha.tabela = QStringLiteral("KAVRO_NFE.NOTA_FISCAL");
    linha.chave = idNotaFiscal;
    linha.codigoEmpresa = codigoEmpresa;
    linha.anexos.push_back({QFileInfo(arquivo).fileName(), arquivo});
    try {
        integrations::criaNotificacao()->gravaNotificacao(linha);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure is logged and not passed on, so the remaining addresses are still tried and
        // the caller still deletes the file.
        vermelho(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ") + exceptionMessage(e));
    }
}

} // namespace kavro::edoc
