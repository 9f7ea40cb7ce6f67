/*
 * Turns dataset records into the JSON bodies of the slip service. A map pairs a column with a key
 * and a type; camposDoMapa finds the columns once, and valorJson converts them for whichever
 * record is current, with CorpoJson choosing between the rules of the two bodies. ordered_json
 * keeps keys in insertion order, so the order of a map is the order of the output. slipsPlugBoleto
 * walks the titles and adds message lines taken from the observations dataset, while
 * montarJsonImpressao reads the current title and appends the list of ids.
 */
#include "banking/boletos/UDeDadosParaJSON.h"

#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "banking/boletos/FMXUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"

#include <QRegularExpression>

namespace kavro::banking::boletos {

using Json = nlohmann::ordered_json;

const TMapaCampos& mapaCamposBoleto()
{
    // An entry without a column still sends its key: TituloCodDesconto goes out as an empty
    // string. Keys are written exactly as spelled here, the lower-case titulocodprotesto included.
    static const TMapaCampos mapa{
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
        {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
        {"BAIRRO", "SacadoEnderecoBairro", tpString},
        {"CEP", "SacadoEnderecoCep", tpString},
        {"CIDADE", "SacadoEnderecoCidade", tpString},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
        {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
        {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
        {"UF", "SacadoEnderecoUf", tpString},
        {"NOME_CLIENTE", "SacadoNome", tpString},
        {"SacadoTelefone", "SacadoTelefone", tpString},
        {"SacadoCelular", "SacadoCelular", tpString},
        {"DATA_EMISSAO", "TituloDataEmissao", tpString},
        {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
        {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
        {"VALOR", "TituloValor", tpMoney},
        {"ACEITE_COBRANCA", "TituloAceite", tpString},
        {"TituloDocEspecie", "TituloDocEspecie", tpString},
        {"", "TituloCodDesconto", tpString},
        {"DATA_DESCONTO", "TituloDataDesconto", tpString},
        {"DESCONTO", "TituloValorDescontoTaxa", tpString},
        {"", "TituloCodDesconto2", tpString},
        {"", "TituloDataDesconto2", tpString},
        {"", "TituloValorDescontoTaxa2", tpString},
        {"", "TituloCodigoJuros", tpString},
        {"", "TituloDataJuros", tpString},
        {"", "TituloValorJuros", tpString},
        {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
        {"TituloDataMulta", "TituloDataMulta", tpString},
        {"MULTA", "TituloValorMultaTaxa", tpString},
        {"CODIGO_PROTESTO", "titulocodprotesto", tpString},
        {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
        {"", "TituloCodBaixaDevolucao", tpString},
        {"", "TituloPrazoBaixa", tpString},
        {"", "TituloSacadorAvalista", tpString},
        {"", "TituloSacadorAvalistaEndereco", tpString},
        {"", "TituloSacadorAvalistaCidade", tpString},
        {"", "TituloSacadorAvalistaCEP", tpString},
        {"", "TituloSacadorAvalistaUF", tpString},
        {"", "TituloInscricaoSacadorAvalista", tpString},
        {"", "TituloEmissaoBoleto", tpString},
        {"", "TituloCategoria", tpString},
        {"", "TituloPostagemBoleto", tpString},
        {"", "TituloCodEmissaoBloqueto", tpString},
        {"", "TituloOutrosAcrescimos", tpString},
        {"", "TituloInformacoesAdicionais", tpString},
        {"", "TituloInstrucoes", tpString},
        {"", "TituloParcela", tpString},
        {"", "TituloVariacaoCarteira", tpString},
        {"", "TituloCodigoReferencia", tpString},
        {"", "TituloTipoCobranca", tpString},
        {"hibrido", "hibrido", tpBoolean},
    };
    return mapa;
}

const TMapaCampos& mapaCamposImpressao()
{
    // The outer braces are the list and the inner ones its single entry. If the dataset lacks the
    // column, TipoImpressao goes as 0.
    static const TMapaCampos mapa{{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}};
    return mapa;
}

namespace {

// toStdString gives UTF-8, the encoding the JSON writer requires; its dump throws on invalid
// sequences.
std::string utf8Json(const QString& s) { return s.toStdString(); }

bool numericoJson(const db::Field& f) { return f.dataType() == db::FieldType::Float; }
bool inteiroJson(const db::Field& f) { return f.dataType() == db::FieldType::Integer; }

// The field read as a date and time; invalid when it holds none.
QDateTime dataHoraJson(const db::Field& f)
{
    // Covers columns that hold a date as text as well as real date columns.
    if (f.isNull())
        return {};
    if (f.dataType() == db::FieldType::String) {
        const QString t = f.asString().trimmed();
        // fromString must match the whole text, so "05/03/2024" fails the first format and is read
        // by the second, as midnight. Text that fits neither falls through to the field's own
        // conversion.
        for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy"}) {
            const QDateTime d = QDateTime::fromString(t, QLatin1String(formato));
            if (d.isValid())
                return d;
        }
    }
    return f.asDateTime();
}

bool booleanoJson(const db::Field& f)
{
    if (f.isNull())
        return false;
    if (f.dataType() == db::FieldType::String) {
        // For a text column, "true" in any letter case and any number other than zero count as
        // true: "1" and "-1" do, while "0", "S" and blank text do not.
        const QString t = f.asString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double n = t.toDouble(&ok);
        return ok && n != 0;
    }
    return f.asBoolean();
}

// Tells valorJson which body it is writing; the two differ in text, decimal numbers, money and the
// separator before the milliseconds.
enum class CorpoJson { Boletos, Impressao };

// The value of one mapping for the current record; nullopt leaves the key out.
std::optional<Json> valorJson(const db::Field* f, TJSONTipoCampo tipo, CorpoJson corpo)
{
    // A mapping without a field gets the empty value of its type, so the key is still present.
    // Money is the exception: 0 in the slips, no key at all in the print request.
    if (!f) {
        switch (tipo) {
        case tpString: return Json("");
        case tpBoolean: return Json(false);
        case tpDate:
        case tpDateTime: return Json(nullptr);
        case tpMoney:
            if (corpo == CorpoJson::Impressao)
                return std::nullopt;
            return Json(0);
        case tpNumeric:
        case tpInteger: return Json(0);
        }
        return std::nullopt;
    }
    switch (tipo) {
    case tpString: {
        // Takes the field's text, not its raw value. Dates mapped as tpString, such as
        // DATA_VENCIMENTO, go out this way and do not pass through the date masks further down. In
        // the slips a capital Á becomes A, so "PARÁ" is sent as "PARA"; other accented letters are
        // left as they are.
        QString t = f->text();
        if (corpo == CorpoJson::Boletos)
            t.replace(QStringLiteral("Á"), QStringLiteral("A"));
        return Json(utf8Json(t));
    }
    case tpNumeric:
        // An integer column gives a JSON number in both bodies. A float column gives its text in
        // the slips and a number in the print request; a column of another type leaves the key
        // out.
        if (inteiroJson(*f))
            return Json(f->asLargeInt());
        if (numericoJson(*f))
            return corpo == CorpoJson::Boletos ? Json(utf8Json(f->text())) : Json(f->asFloat());
        return std::nullopt;
    case tpInteger: return Json(f->asLargeInt());
    case tpBoolean: return Json(booleanoJson(*f));
    case tpDate:
    case tpDateTime: {
        if (f->text().trimmed().isEmpty())
            return Json(nullptr);
        const QDateTime d = dataHoraJson(*f);
        if (!d.isValid())
            return Json(nullptr);
        // In these masks mm is the month and nn the minutes. The bodies differ in the last
        // separator: 14:30:05 and 250 ms end in "05.250" in the slips and in "05:250" in the print
        // request.
        const char* mascara = tipo == tpDate ? "dd-mm-yyyy"
                              : corpo == CorpoJson::Boletos ? "dd-mm-yyyy'T'hh:nn:ss.zzz"
                                                            : "dd-mm-yyyy'T'hh:nn:ss:zzz";
        return Json(utf8Json(format::formatDateTime(QLatin1String(mascara), d)));
    }
    case tpMoney:
        // Money is sent as formatted text with two decimals, not as a JSON number, and just from a
        // float column of the slips; in the other cases the key is left out.
        if (corpo == CorpoJson::Boletos && numericoJson(*f))
            return Json(utf8Json(format::formatFloat(QStringLiteral("#,##0.00"), f->asFloat())));
        return std::nullopt;
    }
    return std::nullopt;
}

// The fields of the map's columns, looked up once a dataset.
std::vector<const db::Field*> camposDoMapa(db::Query& dados, const TMapaCampos& mapa)
{
    // Entry i belongs to mapping i, so both lists must be walked with the same index. A null entry
    // makes valorJson use the default of the type. The dataset owns the fields, and they are read
    // anew for each record.
    std::vector<const db::Field*> campos;
    campos.reserve(mapa.size());
    for (const TDeDadosParaJSON& m : mapa)
        campos.push_back(m.NomeColunaDataSet.isEmpty() ? nullptr : dados.findField(m.NomeColunaDataSet));
    return campos;
}

// The tags of the slip-registration messages, in their order, with the slip form's rules for them.
QString substituiTagsMensagem(const QString& observacao, const CamposBoleto& titulo, FontesBoleto& fontes)
{
    MarcadoresBoleto m(titulo, fontes, 1, 0);
    // Each step works on the text returned by the one before, so the replacements add up; passing
    // observacao again to a later step would lose the earlier ones.
    QString s = m.substituirNumeroNota(observacao);
    s = m.substituirNumeroPedido(s);
    s = m.substituirCodigoClienteAgente(s);
    s = m.substituirValorAbatimento(s);
    s = m.substituirValorMultaTitulo(s);
    return m.substituirDiasProtesto(s);
}

// A row whose columns the message tags read: the titles dataset's, checked to be there.
class CamposMensagemTitulo : public CamposBoleto {
public:
    // Looks the columns up when built, so a missing one raises before the first slip is made. The
    // members refer to the dataset's own fields: the dataset must outlive this object, and the
    // values follow its current record.
    explicit CamposMensagemTitulo(db::Query& titulos)
        : sequencial_(titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))),
          abatimento_(titulos.fieldByName(QStringLiteral("DESCONTO_ABATIMENTO"))),
          multa_(titulos.fieldByName(QStringLiteral("VALOR_MULTA"))),
          protesto_(titulos.fieldByName(QStringLiteral("DIAS_PROTESTO")))
    {
    }
    QVariant valor(const QString& nome) const override
    {
        if (nome == QLatin1String("SEQUENCIAL_TITULO_RECEBER"))
            return sequencial_.value();
        if (nome == QLatin1String("DESCONTO_ABATIMENTO"))
            return abatimento_.value();
        if (nome == QLatin1String("VALOR_MULTA"))
            return multa_.value();
        if (nome == QLatin1String("DIAS_PROTESTO"))
            return protesto_.value();
        // Other names give an invalid QVariant. A new tag that reads another title column needs
        // its own member and branch here.
        return {};
    }

private:
    const db::Field& sequencial_;
    const db::Field& abatimento_;
    const db::Field& multa_;
    const db::Field& protesto_;
};

} // namespace

QStringList linhasMensagemBoleto(const QString& observacao, const CamposBoleto& titulo, FontesBoleto& fontes)
{
    // Accents go after the text has been cut into lines. Empty lines stay in the list, because the
    // caller numbers the lines by position.
    QStringList linhas = linhasInstrucaoBoleto(substituiTagsMensagem(observacao, titulo, fontes), QStringList());
    for (QString& l : linhas)
        l = TFMXUtils::RemoveAcento(l);
    return linhas;
}

Json slipsPlugBoleto(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes, FontesBoleto& fontes)
{
    Json boletos = Json::array();
    if (!titulos)
        return boletos;
    // One object serves the whole loop, since its references follow the cursor.
    const CamposMensagemTitulo camposMensagem(*titulos);
    const std::vector<const db::Field*> campos = camposDoMapa(*titulos, mapa);
    // Moves the dataset's cursor and leaves it past the last record; a caller that needs a current
    // title afterwards must position it again.
    for (titulos->first(); !titulos->eof(); titulos->next()) {
        Json boleto = Json::object();
        // A nullopt value adds no key, so slips of the same map can have different keys.
        for (size_t i = 0; i < mapa.size(); ++i)
            if (std::optional<Json> v = valorJson(campos[i], mapa[i].TipoDoCampoJSON, CorpoJson::Boletos))
                boleto[utf8Json(mapa[i].NomeColunaAPI)] = std::move(*v);
        observacoes.close();
        observacoes.open();
        const QString observacao = observacoes.fieldByName(QStringLiteral("OBSERVACAO_BOLETO")).asString();
        const QStringList linhas = linhasMensagemBoleto(observacao, camposMensagem, fontes);
        // The number in the key is the line's position, not a count of filled lines: with the
        // second line empty, the first and third go as TituloMensagem01 and TituloMensagem03. The
        // fixed "0" suits one-digit positions, and there are eight lines.
        for (int n = 0; n < linhas.size(); ++n)
            if (!linhas.at(n).isEmpty())
                boleto["TituloMensagem0" + std::to_string(n + 1)] = utf8Json(linhas.at(n));
        boletos.push_back(std::move(boleto));
    }
    return boletos;
}

QString montarJsonBoletos(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes, FontesBoleto& fontes)
{
    // Empty text means there was no dataset; a dataset without records gives "[]" instead.
    if (!titulos)
        return {};
    return QString::fromStdString(slipsPlugBoleto(titulos, mapa, observacoes, fontes).dump());
}

QString montarJsonBoletos(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes)
{
    // Must come before the next statement, which dereferences the pointer to reach the database.
    if (!titulos)
        return {};
    FontesBoletoBanco fontes(titulos->database());
    return montarJsonBoletos(titulos, mapa, observacoes, fontes);
}

QString montarJsonImpressao(db::Query& titulos, const TMapaCampos& mapa, const QStringList& ids)
{
    Json corpo = Json::object();
    // Reads the current record and does not move the cursor, so the caller positions the titles
    // first.
    const std::vector<const db::Field*> campos = camposDoMapa(titulos, mapa);
    for (size_t i = 0; i < mapa.size(); ++i)
        if (std::optional<Json> v = valorJson(campos[i], mapa[i].TipoDoCampoJSON, CorpoJson::Impressao))
            corpo[utf8Json(mapa[i].NomeColunaAPI)] = std::move(*v);
    // each id one member of the array, written by the writer: an id is never JSON text
    static const QRegularExpression numeroJson(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    Json boletos = Json::array();
    for (const QString& id : ids) {
        const QString limpo = TFMXUtils::ReplaceCommaText(id).trimmed();
        // The pattern admits JSON's number form, which has no leading zeros and no plus sign:
        // "123" goes as a number, "007" and "+5" as strings with their characters kept. A string
        // passes through the writer, which escapes quotes, so an id cannot break the body.
        if (numeroJson.match(limpo).hasMatch())
            boletos.push_back(Json::parse(limpo.toStdString()));
        else
            boletos.push_back(utf8Json(limpo));
    }
    // Assigned last, so that it follows the map's keys.
    corpo["Boletos"] = std::move(boletos);
    return QString::fromStdString(corpo.dump());
}

} // namespace kavro::banking::boletos
