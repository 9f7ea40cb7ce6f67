/*
 * Turns the XML of a supplier's NF-e or CT-e into the data of an entry note import: header,
 * supplier entity, payable titles and referenced documents. ExecutaWS parses and checks the XML
 * and binds it as documento_; CarregaDadosNotaFiscal, reached through FormShow, then reads it into
 * the shared estado, tela and tabelas, so the binding must come first. Within the load the header
 * and the entity are read before the titles, which use the total, supplier code and name found
 * there. GeracaoImportacao answers the questions on which import variants differ, and missing data
 * or a refusal leaves by exception.
 */
#include "xmlimport/MotorImportacaoXml.h"

#include "platform/format/DisplayFormat.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_Utilitarios_Texto.h"
#include "dbpackages/PKG_ADIANTAMENTO_FORNECEDOR.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/DistribuicaoCustoImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/TomadorCTe.h"
#include "xmlimport/ValoresDocumento.h"

#include <QHash>
#include <QLocale>

namespace kavro::xmlimport {

namespace {

db::Database baseImportacao() { return db::Database::named(QStringLiteral("Data_Base")); }

const QString kTituloInformacao = QStringLiteral(".:: Informação ::.");

// Text of a nature code from 0 to 4. A code outside that range keeps the text passed in: 7 with
// "Fabricante" gives "Fabricante" again.
QString descricaoNatureza(int natureza, const QString& anterior)
{
    static const char* const nomes[] = {"Nulo", "Distribuidor", "Fabricante", "Operador Logístico", "Importador"};
    return natureza >= 0 && natureza <= 4 ? QString::fromUtf8(nomes[natureza]) : anterior;
}

// Text of a tax regime code from 0 to 2, the values the CASE expressions in leEntidade produce;
// the order of the names must match them. A code out of range keeps the previous text.
QString descricaoEnquadramento(int enquadramento, const QString& anterior)
{
    static const char* const nomes[] = {"Nulo", "Consumidor", "Simples Nacional"};
    return enquadramento >= 0 && enquadramento <= 2 ? QString::fromUtf8(nomes[enquadramento]) : anterior;
}

// The party's CNPJ, or its CPF when the CNPJ is empty and the caller accepts one. With aceitaCpf
// false, a party that has just a CPF gives empty text.
QString documentoParte(const pugi::xml_node& parte, bool aceitaCpf)
{
    const QString cnpj = textoEm(parte, "CNPJ");
    return cnpj.isEmpty() && aceitaCpf ? textoEm(parte, "CPF") : cnpj;
}

} // namespace

namespace {

// The texts of the children asked for, each empty when its child is absent.
void textosOuVazios(const pugi::xml_node& node, std::initializer_list<CampoFilho> campos)
{
    // The outputs are mostly fields of the import state, which outlives one reading; without this
    // pass a value already there would remain where the new node lacks the child.
    for (const CampoFilho& c : campos)
        c.saida->clear();
    textosFilhos(node, campos);
}

} // namespace

double valorTotalDocumento(const QString& valorTotal) { return decimalXml(valorTotal); }


// Refuses a document that the selected company may not book: first one issued in homologation,
// then one addressed to somebody else. It returns quietly while no document is bound, and both
// errors end with the access key so the user can tell which document failed.
void MotorImportacaoXml::verificaEmpresaDocumento() const
{
    if (!documento_)
        return;
    const DocumentoXml& d = *documento_;
    const QString chave = QStringLiteral(" Chave de Acesso: ") + d.chave();
    db::Query parametros(QStringLiteral("Data_Base"));
    parametros.sql() << "SELECT IDENTIFICACAO_AMBIENTE_NFE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    parametros.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.CodigoEmpresa);
    parametros.open();
    // A document without fiscal value is booked only by a company known to work in homologation.
    int ambienteEmpresa = 0;
    // A missing parameter row or a null leaves 0, which is handled like production: a document
    // with tpAmb 2 is refused for 0 and for 1, and only the wording of the message differs.
    if (!parametros.eof() && !parametros.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).isNull())
        ambienteEmpresa = parametros.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).asInteger();
    // The test works one way: a document whose tpAmb is not 2 passes here even when the company's
    // environment is 2.
    if (ambienteEmpresa != 2 && textoEm(d.inf, "ide/tpAmb").trimmed() == QLatin1String("2"))
        throw Error(QStringLiteral("Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa empresa cujo ambiente "
                                   "da NF-e %1.")
                        .arg(ambienteEmpresa == 1 ? QStringLiteral("é produção") : QStringLiteral("não é homologação nos parâmetros da NF-e"))
                    + chave);
    db::Query empresa(QStringLiteral("Data_Base"));
    empresa.sql() << "SELECT CGC FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    empresa.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.CodigoEmpresa);
    empresa.open();
    // Both sides of the comparison go through somenteNumeros, so punctuation in the registered CGC
    // does not make equal numbers differ.
    const QString cnpjEmpresa = empresa.eof() ? QString() : core::somenteNumeros(empresa.fieldByName(QStringLiteral("CGC")).asString());
    // A CT-e is checked against the party that takes the service (lerTomadorCTe), not against its
    // dest group. An NF-e is checked against dest, where a CPF is accepted in place of the CNPJ.
    const QString destinatario = core::somenteNumeros(d.cte ? lerTomadorCTe(d).cnpj : documentoParte(noEm(d.inf, "dest"), true));
    // The test for an empty company CNPJ is needed because a document without a recipient number
    // would otherwise match it, empty against empty.
    if (cnpjEmpresa.isEmpty() || destinatario != cnpjEmpresa)
        throw Error(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada.") + chave);
}

// Asks before importing an NF-e that its issuer marked as an entry note. A CT-e, or any tpNF other
// than 0, passes without a question; the answer no leaves through ImportacaoRecusada rather than
// Error, so a caller can tell a refusal from a failure.
void MotorImportacaoXml::perguntaNotaDeEntrada() const
{
    if (!documento_ || documento_->cte || textoEm(documento_->inf, "ide/tpNF").trimmed() != QLatin1String("0"))
        return;
    if (!ui::dialogs().ask(QStringLiteral("O fornecedor emitiu este documento como nota de entrada (tpNF 0), e não como nota de saída. "
                                          "Deseja continuar a importação?")))
        throw ImportacaoRecusada();
}

// The helpers receive a reference to an engine that is still being built, so their constructors
// may keep it but must not use it yet, as MapeamentoDePara does. Members are initialised in the
// order of their declaration in the class, not in the order of this list.
MotorImportacaoXml::MotorImportacaoXml(const GeracaoImportacao& geracao)
    : geracao_(geracao), itens_(std::make_unique<RegrasItensImportacao>(*this)),
      titulos_(std::make_unique<RegrasTitulosImportacao>(*this)), distribuicao_(std::make_unique<DistribuicaoCustoImportacao>(*this)),
      categoria_(std::make_unique<RegrasCategoriaImportacao>(*this)), mapeamento_(std::make_unique<MapeamentoDePara>(*this)),
      paineis_(std::make_unique<PaineisCategoria>(*this)), gravacao_(std::make_unique<GravacaoImportacao>(*this))
{
    Q_Titulo_Adiantamento.setObjectName(QStringLiteral("Q_Titulo_Adiantamento"));
    using db::FieldType;
    // Columns of the advance titles offered to the user; the number is the text length and is 0
    // for the other types. leTitulosAdiantamento fills them by name, so a column renamed here has
    // to be renamed there as well.
    const struct {
        const char* nome;
        FieldType tipo;
        int tamanho;
    } campos[] = {
        {"CODIGO_EMPRESA", FieldType::Float, 0},        {"SEQUENCIAL_TITULO_PAGAR", FieldType::Float, 0},
        {"DATA_EMISSAO", FieldType::Date, 0},           {"NUMERO_TITULO", FieldType::String, 30},
        {"DATA_VENCIMENTO", FieldType::Date, 0},        {"VALOR", FieldType::Float, 0},
        {"VALOR_ABERTO", FieldType::Float, 0},          {"RESSARCIMENTO_ABERTO", FieldType::Float, 0},
        {"DATA_BAIXA", FieldType::Date, 0},             {"DESCRICAO_ORIGEM", FieldType::String, 20},
        {"CODIGO_FORNECEDOR", FieldType::Float, 0},     {"RAZAO_SOCIAL_FORNECEDOR", FieldType::String, 150},
        {"SITUACAO_APROVACAO", FieldType::Integer, 0},  {"OC", FieldType::String, 20},
        {"ANO_ORDEM_COMPRA", FieldType::Float, 0},      {"NUMERO_ORDEM_COMPRA", FieldType::Float, 0},
    };
    for (const auto& c : campos)
        Q_Titulo_Adiantamento.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
        Q_Titulo_Adiantamento.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral(",0.00");
}

// Defined here, where the helper classes are complete types: a unique_ptr cannot destroy a type
// that is only forward declared.
MotorImportacaoXml::~MotorImportacaoXml() = default;

// Decides by the species in the context, not by the bound document: "nfe " with spaces or in lower
// case still counts as NF-e, and any other text, the empty one included, counts as CT-e.
bool MotorImportacaoXml::cte() const { return contexto.nEspecie.trimmed().toUpper() != QLatin1String("NFE"); }

// Clears the check and rule flags before the screen is used. vImportacaoMultiCTe lives outside
// this object, so turning it off also reaches the other code that reads it; the import variant
// decides whether that happens.
void MotorImportacaoXml::FormCreate()
{
    estado.Confere = false;
    estado.ExisteRegraCTE = false;
    estado.ExisteRegraNFE = false;
    if (geracao_.criacaoDesligaLoteCTe())
        inbound::vImportacaoMultiCTe = false;
}

// The automatic tax switch is settled before the document is loaded. CarregaDadosNotaFiscal throws
// when ExecutaWS has bound no document, and also on a refusal, and then the lines after it do not
// run.
void MotorImportacaoXml::FormShow()
{
    HabilitaDesabilitaImpostoEntradaAutomatico();
    CarregaDadosNotaFiscal();
    tela.pnlDocRefNaoEncontradoVisivel = false;
    tela.pnlDocRefNaoEncontradoSaidaVisivel = false;
    estado.vCategoriaServico = 0;
}

// Closes the working tables and the advance list. The bound document and the state are left as
// they are.
void MotorImportacaoXml::FormClose()
{
    tabelas.fechaTodas();
    Q_Titulo_Adiantamento.close();
}

// Parses the XML and binds it for the load. The size is checked before the parse and the contents
// after it; context and documento_ are written once all the checks have passed, so a document that
// fails leaves the earlier binding untouched.
void MotorImportacaoXml::ExecutaWS(const QString& sEspecie)
{
    verificaTamanhoXml(xml);
    DocumentoXml d = leDocumento(xml, sEspecie);
    verificaDocumento(d, contexto.nChaveAcesso);
    verificaQuantidadeItens(d);
    verificaValoresDocumento(d);
    const bool nfe = !d.cte;
    contexto.CNPJDestinatario = documentoParte(d.grupos.destinatario, true);
    // An issuer identified by CPF is accepted for an NF-e alone, and only if the import variant
    // allows it; for a CT-e the CNPJ is the single source.
    contexto.CNPJEmitente = documentoParte(d.grupos.emitente, nfe && geracao_.emitenteNFePorCpf());
    // The binding comes last because d is moved from here; the parties' numbers above have to be
    // read while d still owns the document.
    documento_ = std::move(d);
}

// Works out whether the automatic entry tax applies: it must be active and the entry date must not
// precede its start. With a start of 10 March, 9 March turns it off and 10 March keeps it on. The
// setting is read again on each call, so a later entry date can turn it back on. The button that
// shows the rules follows the same result.
void MotorImportacaoXml::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    estado.vImpostoEntradaAutomatico = inbound::ImpostoEntradaAutomaticoAtivo();
    if (estado.vImpostoEntradaAutomatico) {
        estado.vDataImpostoEntradaAutomatico = inbound::InicioImpostoEntradaAutomatico();
        const QDate inicio = estado.vDataImpostoEntradaAutomatico.toDateTime().date();
        // An empty entry date counts as before the start date.
        if (!tela.dataEntrada.isValid() || tela.dataEntrada < inicio) {
            estado.vImpostoEntradaAutomatico = false;
            tela.btnVisualizaRegrasImpostosVisivel = false;
        } else {
            tela.btnVisualizaRegrasImpostosVisivel = true;
        }
    } else {
        tela.btnVisualizaRegrasImpostosVisivel = false;
    }
    if (geracao_.chaveImpostoAtualizaColunas())
        HabilitaDesabilitaColunasImpostoAuto();
}

// Lets the tax columns take the focus only while the taxes are not automatic. When they are freed,
// the loop ends with the last tax column focused; when they are locked, a focus on one of them is
// dropped to -1, while a focus on another column stays.
void MotorImportacaoXml::HabilitaDesabilitaColunasImpostoAuto()
{
    const bool focavel = !estado.vImpostoEntradaAutomatico;
    for (int c = 0; c < kColunasImposto; ++c) {
        tela.colunaFocavel[size_t(c)] = focavel;
        if (focavel)
            tela.colunaFocada = c;     // each in turn becomes the focused column
        else if (tela.colunaFocada == c)
            tela.colunaFocada = -1;
    }
}

// Shows the reminder while the entry date is invalid or the category is not a whole number or is
// 0. Empty text fails the conversion and so counts as not filled in.
void MotorImportacaoXml::mostraAvisoPreenchimento()
{
    bool ok = false;
    const int categoria = tela.categoriaEntrada.trimmed().toInt(&ok);
    tela.lbPreenchimentoVisivel = !tela.dataEntrada.isValid() || !ok || categoria == 0;
}

void MotorImportacaoXml::edt_DataPropertiesChange() { mostraAvisoPreenchimento(); }

// Runs once the new date is accepted. Beyond refreshing the reminder it may settle the automatic
// tax again, since that depends on the entry date.
void MotorImportacaoXml::edt_DataPropertiesEditValueChanged()
{
    mostraAvisoPreenchimento();
    if (geracao_.dataEntradaReavaliaChave())
        HabilitaDesabilitaImpostoEntradaAutomatico();
}

// Adds up the titles marked as advances, the mark that ofereceAdiantamentos sets. It walks the
// table itself, so the cursor is left after the last row and a caller that needs a current row
// must position it again.
double MotorImportacaoXml::somaTitulosAdiantamento()
{
    db::MemDataset& t = tabelas.RxMTitulos;
    double soma = 0;
    // Keeps the bound grid from following the cursor during the walk; the matching enableControls
    // has to run afterwards or the grid would stay frozen.
    t.disableControls();
    t.first();
    while (!t.eof()) {
        if (t.fieldByName(QStringLiteral("Adiantamento")).asInteger() == 1)
            soma += t.fieldByName(QStringLiteral("Valor")).asFloat();
        t.next();
    }
    t.enableControls();
    return soma;
}

// Reads the header into the state passed in, without touching screen or tables, so it can serve a
// caller that has no engine. The values stay as the XML's text and are converted where they are
// used. A CT-e lacks most of the product totals, so those are set to "0" there.
void leCabecalhoDocumento(const DocumentoXml& d, const GeracaoImportacao& geracao, EstadoImportacao& e)
{
    const pugi::xml_node inf = d.inf;
    const pugi::xml_node ide = d.grupos.ide;
    const QString zero = QStringLiteral("0");
    QString emissao;
    if (!d.cte) {
        // The Id is taken whole here, with any prefix it carries; the CT-e branch below cuts the
        // prefix off.
        e.ChaveAcessoNFe = xml::attribute(inf, "Id");
        textosOuVazios(ide, {{"dhEmi", &emissao}, {"serie", &e.Serie}, {"nNF", &e.NumeroNota}, {"mod", &e.Especie}});
        e.DataEmissao = dataXml(emissao);
        // A total that the XML omits becomes empty text here, not "0" as in the CT-e branch, so a
        // reader must cope with both.
        textosOuVazios(noEm(d.grupos.total, "ICMSTot"),
                     {{"vOutro", &e.DespesasAcessorias}, {"vNF", &e.ValorTotal}, {"vDesc", &e.Descontos}, {"vProd", &e.TotalProdutos},
                      {"vIPI", &e.ValorIPINota}, {"vFrete", &e.ValorFrete}, {"vST", &e.SubstituicaoICMS}});
        // The weights and species of the last volume.
        const std::vector<pugi::xml_node> volumes = filhos(d.grupos.transp, "vol");
        if (!volumes.empty())
            textosOuVazios(volumes.back(), {{"pesoB", &e.PesoBruto}, {"pesoL", &e.PesoLiquido}, {"esp", &e.EspVol}});
    } else {
        const QString id = xml::attribute(inf, "Id");
        // An Id of 47 characters is a three-letter prefix followed by the 44 digits of the key;
        // mid(3, 44) keeps the digits. An Id of any other length is kept whole.
        e.ChaveAcessoNFe = id.size() == 47 ? id.mid(3, 44) : id;
        QString ufInicio, ufFim;
        textosOuVazios(ide, {{"dhEmi", &emissao}, {"serie", &e.Serie}, {"nCT", &e.NumeroNota}, {"cMunIni", &e.cMunicipioOrigem},
                           {"cMunFim", &e.cMunicipioDestino}, {"UFIni", &ufInicio}, {"UFFim", &ufFim}});
        e.DataEmissao = dataXml(emissao);
        // 57 is the fiscal model of a CT-e. It is written as a constant, whereas the NF-e branch
        // takes the model from the document.
        e.Especie = QStringLiteral("57");
        e.DespesasAcessorias = zero;
        // The total of the service is both the document's total and, a few lines below, the
        // service value.
        e.ValorTotal = textoEm(d.grupos.vPrest, "vTPrest");
        e.Descontos = zero;
        e.TotalProdutos = zero;
        e.valorServico = e.ValorTotal;
        e.ValorIPI = zero;
        e.ValorIPINota = zero;
        e.ValorFrete = zero;
        e.SubstituicaoICMS = zero;
        // The two states are read into local variables first, so that a variant that does not use
        // them leaves the fields of the state unchanged.
        if (geracao.leUfInicioFim()) {
            e.UFIni = ufInicio;
            e.UFFim = ufFim;
        }
        e.PesoBruto = zero;
        e.PesoLiquido = zero;
        e.EspVol = zero;
    }
}

// Reads the header of the bound document and shows the panels that suit its kind: the preview for
// an NF-e, the referenced documents for a CT-e. It uses documento_ without a test, so the caller
// must have made sure of it.
void MotorImportacaoXml::leCabecalho()
{
    leCabecalhoDocumento(*documento_, geracao_, estado);
    tela.btnPreviewVisivel = !documento_->cte;
    tela.grpDocReferenciadosVisivel = documento_->cte;
}

// Finds the issuer's entity, by supplier code when the context has one and otherwise by the CNPJ
// or CPF of the issuer. It returns false before writing anything when no row is found. On success
// the supplier code found goes back to the context, so a later call searches by that code.
bool MotorImportacaoXml::leEntidade()
{
    db::Query q(baseImportacao());
    // Supplier and customer are outer joins, so an entity registered as neither is still found. In
    // the customer's regime, Simples Nacional (2) wins over final consumer (1) when both apply.
    q.sql() << "SELECT E.ID_ENTIDADE, E.NOME, E.UF, E.CODIGO_ENTIDADE, F.CODIGO_FORNECEDOR,"
            << "       COALESCE(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,"
            << "       CASE WHEN E.SIMPLES_NACIONAL = 1 THEN 2 WHEN C.CONSUMIDOR_FINAL = 1 THEN 1 ELSE 0 END ENQUADRAMENTO_CLIENTE,"
            << "       CASE WHEN E.SIMPLES_NACIONAL = 1 THEN 2 ELSE 0 END ENQUADRAMENTO_FORNECEDOR"
            << "  FROM KAVRO_VEN.ENTIDADE E"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE";
    if (contexto.codigo_fornecedor != 0) {
        q.sql() << " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
        q.paramByName("CODIGO_FORNECEDOR").setAsFloat(contexto.codigo_fornecedor);
    } else {
        q.sql() << " WHERE E.CPF_CNPJ = :CPF_CNPJ";
        q.paramByName("CPF_CNPJ").setAsString(contexto.CNPJEmitente);
    }
    // The joins can return several rows and just the first is read. This order makes it a row with
    // a supplier if there is one, and among those the one with the lowest code.
    q.sql() << " ORDER BY CASE WHEN F.CODIGO_FORNECEDOR IS NULL THEN 1 ELSE 0 END, F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE";
    q.open();
    if (q.eof())
        return false;
    EstadoImportacao& e = estado;
    const double fornecedor = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    e.codFornec = fornecedor;
    e.codFornecNf = fornecedor;
    contexto.codigo_fornecedor = fornecedor;
    e.IdEntidade = q.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat();
    e.UF = q.fieldByName(QStringLiteral("UF")).asString();
    e.NomeEntidade = q.fieldByName(QStringLiteral("NOME")).asString();
    tela.remetente = e.NomeEntidade;
    e.NaturezaEstabelecimento = q.fieldByName(QStringLiteral("NATUREZA_ESTABELECIMENTO")).asInteger();
    // The present text goes in as the fallback, so a code without a name keeps it; the two regimes
    // below work the same way.
    e.NaturezaEstabelecimentoDescricao = descricaoNatureza(e.NaturezaEstabelecimento, e.NaturezaEstabelecimentoDescricao);
    e.EnquadramentoCliente = q.fieldByName(QStringLiteral("ENQUADRAMENTO_CLIENTE")).asInteger();
    e.EnquadramentoClienteDescricao = descricaoEnquadramento(e.EnquadramentoCliente, e.EnquadramentoClienteDescricao);
    e.EnquadramentoFornecedor = q.fieldByName(QStringLiteral("ENQUADRAMENTO_FORNECEDOR")).asInteger();
    e.EnquadramentoFornecedorDescricao = descricaoEnquadramento(e.EnquadramentoFornecedor, e.EnquadramentoFornecedorDescricao);
    return true;
}

// Puts the state (UF) of the importing company in the context, or empty text when the company is
// not found.
void MotorImportacaoXml::leEstadoEmpresa()
{
    db::Query q(baseImportacao());
    q.sql() << "SELECT UF FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.CodigoEmpresa);
    q.open();
    contexto.UfDestinatario = q.eof() ? QString() : q.fieldByName(QStringLiteral("UF")).asString();
}

// Opens the advance list from scratch. The query in leTitulosAdiantamento leaves out the titles
// listed in CLAUSULA_IN under key 1, so that list is cleared first; calling leTitulosAdiantamento
// alone keeps the exclusions in force.
void MotorImportacaoXml::abreTitulosAdiantamento()
{
    core::limpaClausulaIn(1);
    leTitulosAdiantamento();
}

// Fills Q_Titulo_Adiantamento with the supplier's titles that still have an open value. The query
// selects candidates, the loop computes what is open for each and drops the settled ones. It reads
// the issuer's CNPJ and the company from the context, so both must be set before.
void MotorImportacaoXml::leTitulosAdiantamento()
{
    const db::Database base = baseImportacao();
    db::Query q(base);
    // The supplier is matched as a group: its own CGC, its head office, suppliers under the same
    // head office, and those whose head office it is. The company is widened likewise, to the
    // companies it is a branch of and to the other branches of those.
    q.sql() << "SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO,"
            << "       T.VALOR, T.DATA_BAIXA, T.ORIGEM, T.SEQUENCIAL_NOTA_ENTRADA, F.CODIGO_FORNECEDOR,"
            << "       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,"
            << "       CASE WHEN T.SITUACAO_APROVACAO = 'A' THEN 1 ELSE 0 END SITUACAO_APROVACAO,"
            << "       A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA,"
            << "       (SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) VENCIMENTOS,"
            << "       (SELECT COALESCE(SUM(V.VALOR_PAGO), 0) FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
            << "         WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) PAGO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T"
            << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_FIN.ADIANTAMENTO_FORNECEDOR A ON A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
            << " WHERE T.ORIGEM IN ('A', 'T')"
            << "   AND (F.CGC = :CGC_FORNECEDOR"
            << "        OR F.CGC_MATRIZ IN (SELECT M.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR M WHERE M.CGC = :CGC_FORNECEDOR AND M.CGC_MATRIZ IS NOT NULL)"
            << "        OR F.CGC IN (SELECT M.CGC_MATRIZ FROM KAVRO_MAT.FORNECEDOR M WHERE M.CGC = :CGC_FORNECEDOR AND M.CGC_MATRIZ IS NOT NULL)"
            << "        OR F.CGC_MATRIZ = :CGC_FORNECEDOR)"
            << "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "        OR T.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL P WHERE P.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)"
            << "        OR T.CODIGO_EMPRESA IN (SELECT B.CODIGO_EMPRESA_FILIAL FROM KAVRO_FIS.FILIAL B"
            << "                                 WHERE B.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL P"
            << "                                                             WHERE P.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1 AND CI.NUMERO = T.SEQUENCIAL_TITULO_PAGAR)"
            << " ORDER BY A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA, T.SEQUENCIAL_TITULO_PAGAR";
    q.paramByName("CGC_FORNECEDOR").setAsString(contexto.CNPJEmitente);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.CodigoEmpresa);
    q.open();
    db::MemDataset& out = Q_Titulo_Adiantamento;
    out.close();
    out.open();
    static const QHash<QString, QString> origens = {{QStringLiteral("M"), QStringLiteral("Materiais")},
                                                    {QStringLiteral("T"), QStringLiteral("Contratos")},
                                                    {QStringLiteral("A"), QStringLiteral("Adiantamento")},
                                                    {QStringLiteral("D"), QStringLiteral("Diversos")},
                                                    {QStringLiteral("P"), QStringLiteral("Previsões")}};
    // The open value sits in stored code: computed per row after the rows are read.
    for (q.first(); !q.eof(); q.next()) {
        const double titulo = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
        const double valor = q.fieldByName(QStringLiteral("VALOR")).asFloat();
        const double pago = q.fieldByName(QStringLiteral("PAGO")).asFloat();
        const double ressarcido = dbpackages::PKG_ADIANTAMENTO_FORNECEDOR::VALOR_RESSARCIMENTO(base, titulo);
        const bool semVencimentoNemNota = q.fieldByName(QStringLiteral("VENCIMENTOS")).asInteger() == 0
                                          && q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull();
        // Drops a title already covered by payments and refunds before the compensation is looked
        // up: 1000 with 700 paid and 300 refunded stops here. A title with neither due dates nor
        // an entry note skips this test and is judged by the open value below.
        if (!semVencimentoNemNota && !(valor > pago + ressarcido))
            continue;
        const double compensado = dbpackages::PKG_TITULO_PAGAR::ValorCompensacaoAdiantamento(base, titulo).toDouble();
        // For example, 1000 less 200 paid, 100 compensated and 300 refunded leaves 400 open.
        // Rounding comes before the test against zero, so a tiny floating-point remainder does not
        // show up as an open title.
        const double aberto = arredondaCentavos(valor - (pago + compensado + ressarcido));
        if (!(aberto > 0))
            continue;
        out.append();
        for (const char* c : {"CODIGO_EMPRESA", "SEQUENCIAL_TITULO_PAGAR", "DATA_EMISSAO", "NUMERO_TITULO", "DATA_VENCIMENTO", "VALOR",
                              "DATA_BAIXA", "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "SITUACAO_APROVACAO", "ANO_ORDEM_COMPRA",
                              "NUMERO_ORDEM_COMPRA"})
            out.fieldByName(QString::fromLatin1(c)).setValue(q.fieldByName(QString::fromLatin1(c)).value());
        out.fieldByName(QStringLiteral("VALOR_ABERTO")).setAsFloat(aberto);
        out.fieldByName(QStringLiteral("RESSARCIMENTO_ABERTO"))
            .setAsFloat(dbpackages::PKG_ADIANTAMENTO_FORNECEDOR::RESSARCIMENTO_ABERTO(base, titulo));
        out.fieldByName(QStringLiteral("DESCRICAO_ORIGEM")).setAsString(origens.value(q.fieldByName(QStringLiteral("ORIGEM")).asString()));
        const int ano = q.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asInteger();
        const int numero = q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger();
        // The order is shown as year/number, such as 2024/153, and stays unset unless both parts
        // are there.
        if (ano != 0 && numero != 0)
            out.fieldByName(QStringLiteral("OC")).setAsString(QStringLiteral("%1/%2").arg(ano).arg(numero));
        out.post();
    }
    out.first();
}

// Offers the advances found by leTitulosAdiantamento: a single one is added to the titles after a
// yes, several are handed to a selector, and with none nothing is asked. The note's total,
// supplier code and name must already be in the state.
void MotorImportacaoXml::ofereceAdiantamentos()
{
    db::MemDataset& a = Q_Titulo_Adiantamento;
    if (a.recordCount() == 1) {
        if (!ui::dialogs().ask(QStringLiteral("Foi localizado um título de adiantamento lançado para esse fornecedor. "
                                              "Deseja adicionar esse título na Nota Entrada?"),
                               kTituloInformacao))
            return;
        a.first();
        const double aberto = a.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat();
        db::MemDataset& t = tabelas.RxMTitulos;
        t.append();
        // The advance is used up to the note's total: with 800 open and a note of 500 the title
        // gets 500, with 300 open it gets 300.
        t.fieldByName(QStringLiteral("Valor")).setAsFloat(aberto > estado.nValotTotalNF ? estado.nValotTotalNF : aberto);
        t.fieldByName(QStringLiteral("NumeroDuplicata")).setAsString(a.fieldByName(QStringLiteral("NUMERO_TITULO")).asString());
        t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(a.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate());
        t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(estado.codFornec);
        t.fieldByName(QStringLiteral("RazaoSocial")).setAsString(estado.NomeEntidade);
        const double sequencial = a.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
        t.fieldByName(QStringLiteral("Sequencial")).setAsFloat(sequencial);
        t.fieldByName(QStringLiteral("Aprovado")).setAsInteger(a.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asInteger());
        t.fieldByName(QStringLiteral("SequencialTitulo")).setAsFloat(sequencial);
        // This mark is what somaTitulosAdiantamento counts; without it the advance would not
        // reduce the titles made from the document.
        t.fieldByName(QStringLiteral("Adiantamento")).setAsInteger(1);
        t.post();
    } else if (a.recordCount() > 1) {
        if (!ui::dialogs().ask(QStringLiteral("Foram localizados adiantamentos lançados para esse fornecedor. "
                                              "Deseja selecionar os títulos para adicionar na Nota Entrada?"),
                               kTituloInformacao))
            return;
        // The selector is a callback that may not be set; a yes then adds nothing.
        if (abreSeletorAdiantamentos)
            abreSeletorAdiantamentos(estado.nValotTotalNF);
    }
}

// The carrier's instalment rule, or nothing unless the category is marked as freight, the freight
// closing setting is on and the rule has instalments. razaoSocial, when given, is filled as soon
// as a row is found, so the caller can get the name without getting a rule.
std::optional<RegraParcelasTransportadora> MotorImportacaoXml::regraTransportadora(QString* razaoSocial)
{
    db::Query q(baseImportacao());
    // The carrier, its rule and its instalments are outer joins, while the category is an inner
    // one: if the category is not found there is no row at all, and the name is missing too.
    q.sql() << "SELECT T.RAZAO_SOCIAL, COALESCE(R.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,"
            << "       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO, C.FRETE,"
            << "       (SELECT MAX(U.NUMERO) FROM KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS U"
            << "         WHERE U.ID_TRANSP_PARAMETROS_REGRAS = R.ID_TRANSP_PARAMETROS_REGRAS) ULTIMA_PARCELA"
            << "  FROM KAVRO_MAT.FORNECEDOR F"
            << "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = F.ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_VEN.TRANSP_PARAMETROS_REGRAS R ON R.ID_TRANSP_PARAMETROS_REGRAS = T.ID_TRANSP_PARAMETROS_REGRAS"
            << "  LEFT JOIN KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = R.ID_TRANSP_PARAMETROS_REGRAS"
            << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
            << " ORDER BY P.NUMERO";
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(estado.codFornec);
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(SeqCategoriaEntrada.isValid() ? SeqCategoriaEntrada.toDouble() : 0);
    q.open();
    if (q.eof())
        return std::nullopt;
    if (razaoSocial)
        *razaoSocial = q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    const bool freteFechamento = core::valorConfiguracao("UTILIZA_FECHAMENTO_FIN_FRETE").toInt() == 1;
    // The carrier's record or its rule may be missing: its name is then all the query gives.
    if (q.fieldByName(QStringLiteral("FRETE")).asInteger() != 1 || !freteFechamento || q.fieldByName(QStringLiteral("NUMERO")).isNull())
        return std::nullopt;
    RegraParcelasTransportadora regra;
    // Criterion and last instalment repeat on each row of the rule, so they are taken from the
    // first. The loop below starts on that same row and must not rewind or skip it.
    regra.criterioAprovacao = q.fieldByName(QStringLiteral("CRITERIO_APROVACAO_PARCELAS")).asString();
    regra.ultimaParcela = q.fieldByName(QStringLiteral("ULTIMA_PARCELA")).asInteger();
    for (; !q.eof(); q.next())
        if (!q.fieldByName(QStringLiteral("NUMERO")).isNull())
            regra.parcelas.push_back({q.fieldByName(QStringLiteral("NUMERO")).asInteger(), q.fieldByName(QStringLiteral("PERCENTUAL")).asFloat(),
                                  q.fieldByName(QStringLiteral("DIAS_VENCIMENTO")).asInteger()});
    return regra;
}

// Collects what titulosDoDocumento needs from the state and has it build the titles; the sum of
// the advances is passed along. For a CT-e it also decides whether the user may add or remove
// titles.
std::vector<TituloDocumento> MotorImportacaoXml::titulosDocumento(double adiantamentos)
{
    DadosTitulosDocumento dados;
    dados.adiantamentos = adiantamentos;
    dados.numeroNota = estado.NumeroNota;
    dados.dataEmissao = estado.DataEmissao;
    dados.valorTotal = estado.ValorTotal;
    dados.faturaUsaComponente = geracao_.faturaCTeUsaComponente();
    if (documento_->cte) {
        // Both buttons are enabled first, so a lock set for an earlier CT-e does not remain. They
        // are locked again when a carrier's rule dictates the instalments.
        tela.sbInserirTituloHabilitado = true;
        tela.sbExcluirTituloHabilitado = true;
        dados.regraTransportadora = regraTransportadora();
        if (dados.regraTransportadora) {
            tela.sbInserirTituloHabilitado = false;
            tela.sbExcluirTituloHabilitado = false;
        }
    }
    return titulosDoDocumento(*documento_, dados);
}

// Appends the titles to the title table. sequencial is the caller's counter and is advanced here,
// so numbering continues over several calls: starting at 1, three titles get 1 to 3 and the
// counter is left at 4.
void MotorImportacaoXml::insereTitulos(const std::vector<TituloDocumento>& titulos, const QString& razaoSocial, int& sequencial)
{
    db::MemDataset& t = tabelas.RxMTitulos;
    for (const TituloDocumento& titulo : titulos) {
        t.append();
        // A title may come without a value; the field then stays unset instead of becoming 0. The
        // due date below is handled the same way when its text is not a valid date.
        if (titulo.valor)
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(*titulo.valor);
        t.fieldByName(QStringLiteral("NumeroDuplicata")).setAsString(titulo.numeroDuplicata);
        const QDate vencimento = dataDeTexto(titulo.dataVencimento);
        if (vencimento.isValid())
            t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(vencimento);
        t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(estado.codFornec);
        t.fieldByName(QStringLiteral("RazaoSocial")).setAsString(razaoSocial);
        t.fieldByName(QStringLiteral("Sequencial")).setAsInteger(sequencial++);
        t.fieldByName(QStringLiteral("Aprovado")).setAsInteger(titulo.aprovado);
        t.post();
    }
}

// Builds the items of an NF-e with their tax groups decoded. The import variant reads the ICMS, as
// it is the one tax whose reading differs between variants.
std::vector<ItemDocumento> leItensNFe(const DocumentoXml& d, const GeracaoImportacao& geracao)
{
    // The fields and the tax groups' elements were kept as the parse read each item (ItemXml).
    std::vector<ItemDocumento> itens;
    itens.reserve(d.itens.size());
    // The item number is its position, not a number read from the XML: size() + 1 is evaluated
    // before the push, so the first item gets 1.
    for (const ItemXml& lido : d.itens)
        itens.push_back({lido.campos, int(itens.size()) + 1, geracao.leIcmsItem(lido.grupo(ItemXml::Icms)), lerIPINFe(lido.grupo(ItemXml::Ipi)),
                         lerPISNFe(lido.grupo(ItemXml::Pis)), lerCOFINSNFe(lido.grupo(ItemXml::Cofins))});
    return itens;
}

// Pairs of key and species for the documents a CT-e refers to: the invoices it carries, then the
// CT-e it complements. A missing group gives an empty pugi node, whose loop does not run, so a
// document without references returns an empty list.
std::vector<std::pair<QString, QString>> chavesReferenciadas(const DocumentoXml& documento)
{
    std::vector<std::pair<QString, QString>> out;
    // The first infNFe of infDoc and every element after it.
    bool dentro = false;
    for (pugi::xml_node n = noEm(documento.inf, "infCTeNorm/infDoc").first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        // Once set, the flag stays set, so elements that follow are taken whatever their name.
        // With infNF, infNFe, infNFe as children the first is passed over and two keys come out.
        dentro = dentro || xml::localName(n) == QLatin1String("infNFe");
        if (dentro)
            out.emplace_back(textoEm(n, "chave"), QStringLiteral("NFe"));
    }
    if (const pugi::xml_node comp = noEm(documento.inf, "infCteComp")) {
        bool achou = false;
        for (pugi::xml_node n = comp.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            achou = achou || xml::localName(n) == QLatin1String("chCTe");
            // Each sibling looks up the complemented CT-e's key itself.
            if (achou)
                out.emplace_back(textoEm(comp, "chCTe"), QStringLiteral("CTe"));
        }
    }
    return out;
}

// Looks a key up among the company's entry notes and its outgoing notes. When neither has it, the
// result still carries what the key itself tells, with encontrado not set and especieNaoEncontrado
// as the species.
DocumentoReferenciado buscaDocumentoReferenciado(const QString& chave, double codigoEmpresa, const QString& especieNaoEncontrado)
{
    db::Query q(baseImportacao());
    // In a UNION the column names come from the first SELECT, so an outgoing note's number is also
    // read as DOCUMENTO, and the columns of the two parts must stay in the same order. For an
    // entry note the model falls back to that of its category.
    q.sql() << "SELECT N.SEQUENCIAL_NOTA_ENTRADA SEQUENCIAL_NOTA, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA DOCUMENTO, N.DATA_EMISSAO,"
            << "       N.VALOR_TOTAL, COALESCE(M.CODIGO, MC.CODIGO) CODIGO_MODELO_DOCUMENTO, N.CHAVE_ACESSO_NFE, N.SITUACAO,"
            << "       'E' TIPO, 'Entrada' TIPO_DOC"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
            << " WHERE N.CHAVE_ACESSO_NFE = :CHAVE AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << " UNION ALL"
            << " SELECT S.SEQUENCIAL_NOTA_SAIDA, COALESCE(S.ESPECIE, NF.ESPECIE), S.SERIE, S.NOTA_SAIDA, S.DATA_EMISSAO,"
            << "       S.VALOR_TOTAL, NF.MODELO_DOCUMENTO, NF.CHAVE_ACESSO, S.SITUACAO, 'S', 'Saida'"
            << "  FROM KAVRO_MAT.NOTA_SAIDA S"
            << "  JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
            << " WHERE NF.CHAVE_ACESSO = :CHAVE AND S.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CHAVE").setAsString(chave);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    DocumentoReferenciado r;
    r.chave = chave;
    if (!q.eof()) {
        r.encontrado = true;
        const QDate emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
        r.dataEmissao = emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        r.serie = q.fieldByName(QStringLiteral("SERIE")).asString();
        r.nota = q.fieldByName(QStringLiteral("DOCUMENTO")).asFloat();
        r.mod = q.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).asString();
        // Value and date are returned as text: 1234.5 becomes "1234.50" and the date dd/MM/yyyy,
        // or empty when it is not valid.
        r.valor = QString::number(q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 'f', 2);
        r.especie = q.fieldByName(QStringLiteral("ESPECIE")).asString();
        r.sequencialNota = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).asFloat();
        r.tipoDoc = q.fieldByName(QStringLiteral("TIPO_DOC")).asString();
        r.situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString();
        return r;
    }
    // Series, number and model cut from the key.
    r.serie = chave.mid(22, 3);
    // The 44-digit key holds, counted from 0, the model at 20 and 21, the series at 22 to 24 and
    // the number at 25 to 33. The conversion drops leading zeros, so "000012345" gives 12345,
    // while the series keeps its zeros as text.
    r.nota = chave.mid(25, 9).toDouble();
    r.mod = chave.mid(20, 2);
    r.especie = especieNaoEncontrado;
    r.tipoDoc = QStringLiteral("Não Encon.");
    return r;
}

// Refills the table of related documents in one of three ways chosen by the import variant; the
// first that applies ends the method. The default way adds one row per referenced key, whether or
// not the plant has the document.
void MotorImportacaoXml::leDocumentosReferenciados()
{
    db::MemDataset& t = tabelas.RxMemoryDocRelacionados;
    t.emptyTable();
    if (geracao_.documentosCTeSobRemetente()) {
        leDocumentosRemetente(*documento_, contexto.CodigoEmpresa, t);
        return;
    }
    if (geracao_.referenciasComNotasPapel()) {
        leNotasPapelEChavesReferenciadas();
        return;
    }
    for (const auto& [chave, especie] : chavesReferenciadas(*documento_)) {
        const DocumentoReferenciado r = buscaDocumentoReferenciado(chave, contexto.CodigoEmpresa, especie);
        t.append();
        t.fieldByName(QStringLiteral("chaveacesso")).setAsString(r.chave);
        // Date, value and status cannot be derived from the key, so they stay unset for a document
        // that was not found; NotaNaoEncontrada below tells the two cases apart.
        if (r.encontrado) {
            t.fieldByName(QStringLiteral("DataEmissao")).setAsString(r.dataEmissao);
            t.fieldByName(QStringLiteral("Valor")).setAsString(r.valor);
            t.fieldByName(QStringLiteral("situacao")).setAsString(r.situacao);
        }
        t.fieldByName(QStringLiteral("serie")).setAsString(r.serie);
        t.fieldByName(QStringLiteral("Nota")).setAsFloat(r.nota);
        t.fieldByName(QStringLiteral("Mod")).setAsString(r.mod);
        t.fieldByName(QStringLiteral("especie")).setAsString(r.especie);
        t.fieldByName(QStringLiteral("sequencial_nota")).setAsFloat(r.sequencialNota);
        t.fieldByName(QStringLiteral("NotaNaoEncontrada")).setAsInteger(r.encontrado ? 0 : 1);
        t.fieldByName(QStringLiteral("tipo_doc")).setAsString(r.tipoDoc);
        t.post();
    }
}

// Lists the paper invoices first and then the NF-e keys of the CT-e. It appends to a table that
// leDocumentosReferenciados has already emptied, so calling it alone would add the rows again.
void MotorImportacaoXml::leNotasPapelEChavesReferenciadas()
{
    db::MemDataset& t = tabelas.RxMemoryDocRelacionados;
    auto poe = [&t](const char* campo, const QString& v) { t.fieldByName(QLatin1String(campo)).setAsString(v); };
    const pugi::xml_node infDoc = noEm(documento_->inf, "infCTeNorm/infDoc");
    // The paper invoices, with no key.
    for (pugi::xml_node n = infDoc.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || xml::localName(n) != QLatin1String("infNF"))
            continue;
        t.append();
        poe("DataEmissao", dataXml(textoEm(n, "dEmi")));
        poe("serie", textoEm(n, "serie"));
        t.fieldByName(QStringLiteral("Nota")).setAsFloat(textoEm(n, "nDoc").toDouble());
        const QString mod = textoEm(n, "mod");
        poe("Mod", mod);
        poe("Valor", textoEm(n, "vNF"));
        // The model is accepted with or without its leading zero. Any other model leaves the
        // species unset.
        if (mod == QLatin1String("01") || mod == QLatin1String("1"))
            poe("especie", QStringLiteral("NF"));
        else if (mod == QLatin1String("04") || mod == QLatin1String("4"))
            poe("especie", QStringLiteral("NFP"));
        t.post();
    }
    // The NF-e keys, as the plant's fiscal documents hold them (Q_BuscaNfe).
    for (const auto& [chave, especie] : chavesReferenciadas(*documento_)) {
        // chavesReferenciadas also returns the key of a complemented CT-e, which has no place in
        // this list.
        if (especie != QLatin1String("NFe"))
            continue;
        t.append();
        poe("chaveacesso", chave);
        db::Query q(baseImportacao());
        q.sql() << "SELECT ID_NOTA_FISCAL, TIPO_DOCUMENTO, SEQUENCIAL_NOTA, ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO"
                << "  FROM KAVRO_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = :CHAVE_ACESSO AND CODIGO_EMPRESA = :CODIGO_EMPRESA"
                << " ORDER BY ID_NOTA_FISCAL";
        q.paramByName("CHAVE_ACESSO").setAsString(chave);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(contexto.CodigoEmpresa);
        q.open();
        // A key without a fiscal document keeps its row, with just the key, species and model. If
        // there are several, the one with the lowest ID_NOTA_FISCAL is shown.
        if (!q.eof()) {
            const QDate emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
            poe("DataEmissao", emissao.isValid() ? emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            poe("serie", q.fieldByName(QStringLiteral("SERIE")).asString());
            t.fieldByName(QStringLiteral("Nota")).setAsFloat(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat());
        }
        // Species and model are the fixed text "NFe", whatever the query returned for them.
        poe("especie", QStringLiteral("NFe"));
        poe("Mod", QStringLiteral("NFe"));
        t.post();
    }
}

// Loads the bound document into state, screen and tables. The numbered steps depend on their
// order: the header supplies date and total, the entity supplies the supplier for the titles, and
// Confere turns true only when all of it has run. An exception on the way leaves the steps already
// done as they are.
void MotorImportacaoXml::CarregaDadosNotaFiscal()
{
    if (!documento_)
        throw Error(QStringLiteral("O XML do documento não foi carregado."));
    // The caller may set the key after the binding: the document must still be the caller's.
    verificaDocumento(*documento_, contexto.nChaveAcesso);
    verificaEmpresaDocumento();
    // The checks and the question come before any table or field is changed, so a refused document
    // leaves the screen as it was.
    perguntaNotaDeEntrada();
    // 1, 2
    tabelas.Q_FormatoST.close();
    tabelas.Q_FormatoST.open();
    tabelas.Q_FormatoST.appendRecord({1, QStringLiteral("ICMS Retido por ST")});
    tabelas.Q_FormatoST.appendRecord({2, QStringLiteral("ICMS/ST Apurado no Momento da Entrada no Estabelecimento")});
    // Title numbers restart at 1 for each load; insereTitulos advances the counter from here.
    sequencialTitulo_ = 1;
    tela.categoriaEntrada.clear();
    estado.DataEmissao.clear();
    tela.dataEmissao = QDate();
    // 3
    const bool ehCte = cte();
    if (tipoDocumentoXML)
        *tipoDocumentoXML = ehCte ? QStringLiteral("CTe") : QStringLiteral("NFe");
    tela.alturaGradeItens = geracao_.alturaGradeItens(ehCte);
    tela.pTituloPagarVisivel = ehCte;
    // 4
    tabelas.abreTodas();
    // These tables may hold rows of a document loaded before. The title and related-document
    // tables are emptied further down, just before they are filled.
    for (db::MemDataset* t : {&tabelas.RxMemoryData, &tabelas.RxMDistribuicaoCusto, &tabelas.RxMemoryOrdemCompra, &tabelas.RxMemoryBO,
                              &tabelas.RxMemoryOcAnimais})
        t->emptyTable();
    itens_->Memo_OrdemCompra.clear();
    // 5
    leCabecalho();
    // 6
    if (!leEntidade()) {
        // The user is told here and Abort then ends the load, so the exception needs no message of
        // its own.
        ui::dialogs().information(QStringLiteral("Entidade não cadastrada"), QStringLiteral("Importação XML"));
        throw Abort();
    }
    // 7
    if (estado.DataEmissao != QLatin1String("//")) {
        // A date taken from the document is locked against editing. "//" is treated as a document
        // without an issue date, and the field is then left open for the user.
        tela.dataEmissao = dataDeTexto(estado.DataEmissao);
        tela.dataEmissaoHabilitada = false;
    } else {
        tela.dataEmissaoHabilitada = true;
    }
    // 8
    if (geracao_.leEstadoEmpresa())
        leEstadoEmpresa();
    tela.documento = estado.NumeroNota;
    tela.valor = estado.ValorTotal;
    // 9
    if (!documento_->cte) {
        estado.PlacaTransporte = textoEm(documento_->inf, "transp/veicTransp/placa");
        estado.UFTransportadora = textoEm(documento_->inf, "transp/transporta/UF");
    } else {
        estado.PlacaTransporte.clear();
        estado.UFTransportadora.clear();
    }
    // 10
    tabelas.RxMTitulos.emptyTable();
    tabelas.RxMemoryDocRelacionados.emptyTable();
    // 11 to 13
    double adiantamentos = 0;
    // Advances go into the title table before the document's own titles, because their sum decides
    // whether and how those are made. The table has just been emptied, so the sum covers this load
    // alone.
    if (geracao_.ofereceAdiantamentos()) {
        abreTitulosAdiantamento();
        // Must be set before the offer, which caps the advance at this total.
        estado.nValotTotalNF = valorTotalDocumento(estado.ValorTotal);
        ofereceAdiantamentos();
        // With a total of 1000, advances of 1000 leave no titles to make from the document, while
        // 600 still has them made with the 600 passed along. A total of 0 does not suppress them.
        adiantamentos = somaTitulosAdiantamento();
    }
    // 14
    if (!(estado.nValotTotalNF != 0 && adiantamentos >= estado.nValotTotalNF))
        insereTitulos(titulosDocumento(adiantamentos), estado.NomeEntidade, sequencialTitulo_);
    // 15
    if (documento_->cte)
        leDocumentosReferenciados();
    // 16
    tabelas.RxMemoryData.sortOnFields(QStringLiteral("ProdutoPara"));
    // 17 to 19
    estado.Confere = true;
    if (geracao_.avisoPreenchimentoNaCarga()) {
        mostraAvisoPreenchimento();
        HabilitaDesabilitaColunasImpostoAuto();
    }
}

// The value as the screen shows it: text that reads as a number gets thousands groups and two
// decimals, anything else, empty text included, is shown unchanged. valor itself keeps the XML's
// form.
QString TelaImportacao::valorExibido() const
{
    bool numero = false;
    const double v = valor.trimmed().toDouble(&numero);   // the XML's decimal point
    return numero ? format::formatFloat(QStringLiteral("#,##0.00"), v) : valor;
}

} // namespace kavro::xmlimport
