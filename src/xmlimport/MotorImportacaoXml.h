#pragma once
// The supplier XML import engine: the context the workspace hands over, the state of one import, its
// working tables and the rules of the form, as plain code. The form of each generation is a thin view
// over it; what differs between generations is asked of its GeracaoImportacao. Messages, questions
// and silent aborts go through the dialog service.
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/PaineisCategoria.h"
#include "xmlimport/RegrasItensImportacao.h"
#include "xmlimport/TabelasImportacao.h"
#include "xmlimport/TitulosDocumento.h"
#include "xmlimport/TitulosImportacao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::xmlimport {

class DistribuicaoCustoImportacao;
class GravacaoImportacao;
class MapeamentoDePara;
class RegrasCategoriaImportacao;

// The clerk declined to import the document he was asked about: a silent stop that also closes the
// import form.
class ImportacaoRecusada : public Abort {};

// What the caller sets before the document is loaded, and the two CNPJs ExecutaWS reads.
struct ContextoImportacao {
    double CodigoEmpresa = 0;
    QString UfEmpresa;
    QString nChaveAcesso;
    QString nEspecie;                 // "NFE" or "CTE"
    double codigo_fornecedor = 0;     // 0: found by the emitter's CNPJ
    QString CNPJEmitente;
    QString CNPJDestinatario;
    QString UfDestinatario;           // the company's state, read by the loading
    double MultiCte_CONTA = 0;
    double MultiCte_OBJETO_CUSTO = 0;
    QString MultiCte_DESCR_CONTA_CONTABIL_MC;
    QString MultiCte_DESCR_OBJETO_CUSTO_MC;
};

// The state of one import.
struct EstadoImportacao {
    // The document's header as the XML writes it (DataEmissao as DD/MM/YYYY).
    QString ChaveAcessoNFe, DataEmissao, NumeroNota, Serie, Especie, DespesasAcessorias, ValorTotal, Descontos,
        TotalProdutos, valorServico, ValorIPI, ValorIPINota, ValorFrete, SubstituicaoICMS, PesoBruto, PesoLiquido,
        EspVol, PlacaTransporte, UFTransportadora, cMunicipioOrigem, cMunicipioDestino, UFIni, UFFim;
    double codFornec = 0;
    double codFornecNf = 0;
    double IdEntidade = 0;
    QString UF;
    QString NomeEntidade;
    int EnquadramentoFornecedor = 0;
    int EnquadramentoCliente = 0;
    int NaturezaEstabelecimento = 0;
    QString EnquadramentoFornecedorDescricao, EnquadramentoClienteDescricao, NaturezaEstabelecimentoDescricao;
    double nValotTotalNF = 0;
    // The item being mapped.
    QString CstICMS, CstIPI, CstPIS, CstCOFINS, ValorICMS, ValorICMSST, ValorPIS, ValorCOFINS, AliquotaICMS,
        AliquotaICMSST, AliquotaIPI, AliquotaPIS, AliquotaCOFINS, AliquotaICMSReducao, AliquotaICMSReducaoST, BaseICMS,
        BaseICMSST, BaseIPI, BasePIS, BaseCOFINS;
    int IdClassificacaoFiscal = 0;
    double calcula_qtd = 0;
    double old_Categoria = 0;
    bool permiteAlterarAliqPISCOFINS = false;
    int vRealizaApontamentoRetornoNotaRemessa = 0, vCategoriaServico = 0, vIdModalidadeTransporte = 0,
        vPermiteTrasporteInterestadual = 0, solicita_boletim_ocorrencia = 0, contrato_despesa = 0, ordem_compra_animais = 0,
        V_Categoria_CreditaICMS = 0, V_Categoria_CreditaIPI = 0;
    bool ExisteRegraCTE = false, ExisteRegraNFE = false;
    QString SQLRegraCFOPCTE, SQLRegraCFOPNFE;
    bool vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;
    bool Confere = false;
    int ordemCompraDireta = 0;
    bool geraCustoMedio = false;
    QString NumeroTitulo;
    double ClienteBOCodigo = 0;
    QString ClienteBOCnpj;
    double CodigoProdutoAux = 0;
    QVariant FormatoIcmsStRetido;
};

// The twelve tax columns of the item grid whose focus the automatic entry tax switches, in order.
enum ColunaImposto {
    ColCfopPara, ColIcmsPara, ColAliquotaIcms, ColIpiPara, ColAliquotaIpi, ColCofinsPara, ColAliquotaPis,
    ColAliquotaCofins, ColCfopDe, ColIcmsDe, ColIpiDe, ColCofinsDe, kColunasImposto
};

// What the view shows and what the user typed: the view applies it and writes its edits back.
struct TelaImportacao {
    QDate dataEntrada;                      // edt_Data (invalid: empty)
    QString categoriaEntrada;               // edt_CategoriaEntrada
    QDate dataEmissao;                      // edt_DataEmi (invalid: empty)
    bool dataEmissaoHabilitada = true;
    QString documento, remetente, valor;    // L_Documento, L_Remetente, L_Valor (the document's text)
    // The document's total as a clerk reads it ("1.380,00"); the text as it stands when it is no number.
    QString valorExibido() const;
    bool lbPreenchimentoVisivel = false;
    bool btnPreviewVisivel = true;
    bool grpDocReferenciadosVisivel = true;
    bool pTituloPagarVisivel = true;
    bool sbInserirTituloHabilitado = true;
    bool sbExcluirTituloHabilitado = true;
    bool btnVisualizaRegrasImpostosVisivel = false;
    bool pnlDocRefNaoEncontradoVisivel = false;
    bool pnlDocRefNaoEncontradoSaidaVisivel = false;
    int alturaGradeItens = 262;
    std::array<bool, kColunasImposto> colunaFocavel{};   // the focused state of each tax column
    int colunaFocada = -1;                                // -1: no column focused
    // The category step: its description, the focus back to the edit after a refusal, the item
    // columns it shows ("QtdeCxPc", "NotaRemessa", "ReducaoIcms"; absent: as designed), the stock and
    // purchase quantities editable, and the category's panels.
    QString lblCategoria;
    bool focoCategoria = false;
    QHash<QString, bool> colunaVisivel;
    bool quantidadesEditaveis = false;
    PaineisVisiveis paineis;
};

class MotorImportacaoXml {
public:
    explicit MotorImportacaoXml(const GeracaoImportacao& geracao);
    ~MotorImportacaoXml();

    const GeracaoImportacao& geracao() const { return geracao_; }

    ContextoImportacao contexto;
    EstadoImportacao estado;
    TelaImportacao tela;
    TabelasImportacao tabelas;
    // The rules of the item rows and the linked orders, installed on the tables.
    RegrasItensImportacao& itens() { return *itens_; }
    // The rules of the titles table and of the cost distribution.
    RegrasTitulosImportacao& titulos() { return *titulos_; }
    DistribuicaoCustoImportacao& distribuicao() { return *distribuicao_; }
    // The entry category's exit, the DE_PARA mapping and the category's panels.
    RegrasCategoriaImportacao& categoria() { return *categoria_; }
    MapeamentoDePara& mapeamento() { return *mapeamento_; }
    PaineisCategoria& paineis() { return *paineis_; }
    // The save of the import.
    GravacaoImportacao& gravacao() { return *gravacao_; }
    db::MemDataset Q_Titulo_Adiantamento;   // the supplier's open advances, VALOR_ABERTO computed
    // The kind of the document, "NFe" or "CTe" (the generation's unit-level text).
    QString* tipoDocumentoXML = nullptr;

    // The entry category's key (unassigned until the category step).
    QVariant SeqCategoriaEntrada;
    void SetSeqCategoriaEntrada(const QVariant& valor) { SeqCategoriaEntrada = valor; }

    // The supplier's XML text, kept as received.
    QString xml;
    const std::optional<DocumentoXml>& documento() const { return documento_; }

    // The advance-title picker, opened with the document total when two or more advances are open;
    // nothing opens while none is installed.
    std::function<void(double rVALOR_TOTAL)> abreSeletorAdiantamentos;
    // The progress of a document of many items (more than kItensComProgresso): the step ("lendo os
    // itens", "gravando os itens"), the item at hand and the count; nothing while none is installed.
    static constexpr int kItensComProgresso = 50;
    std::function<void(const QString& etapa, int item, int total)> progresso;
    void informaProgresso(const QString& etapa, int item, int total) const
    {
        if (progresso && total > kItensComProgresso)
            progresso(etapa, item, total);
    }
    // The form's exit button (closes the form); nothing while none is installed.
    std::function<void()> B_SairClick;

    void FormCreate();
    // The switch, the loading, the references' panels hidden.
    void FormShow();
    void FormClose();

    // Parses and checks the document (refusals raise kavro::Error with the message; a text that does
    // not parse raises the XML error) and reads the emitter's and recipient's CNPJ.
    void ExecutaWS(const QString& sEspecie);
    void HabilitaDesabilitaImpostoEntradaAutomatico();
    void HabilitaDesabilitaColunasImpostoAuto();
    void edt_DataPropertiesChange();
    void edt_DataPropertiesEditValueChanged();
    // Loads the bound document into the form (header, entity, titles, references); a missing entity
    // shows "Entidade não cadastrada" and aborts silently.
    void CarregaDadosNotaFiscal();
    // Refuses (kavro::Error) a document the company cannot book: issued in homologation when the
    // company's own NF-e environment is not homologation (production, or no environment in its
    // parameters), or addressed to another party (an NF-e's recipient, a CT-e's payer).
    void verificaEmpresaDocumento() const;
    double somaTitulosAdiantamento();

    // The titles rule over the document with the advances taken (also the regeneration of a CT-e's
    // titles once a category is chosen).
    std::vector<TituloDocumento> titulosDocumento(double adiantamentos);
    // The carrier's instalment rule for the supplier and the category; none when the titles come from
    // the document.
    std::optional<RegraParcelasTransportadora> regraTransportadora(QString* razaoSocial = nullptr);
    // Title rows of the document: the supplier `codFornec` with the name given, numbered from
    // `sequencial` on.
    void insereTitulos(const std::vector<TituloDocumento>& titulos, const QString& razaoSocial, int& sequencial);
    // Reads the supplier's open advances again (the titles under key 1 of the IN list left out).
    void leTitulosAdiantamento();

private:
    bool cte() const;
    void leCabecalho();
    bool leEntidade();
    void leEstadoEmpresa();
    void abreTitulosAdiantamento();
    void ofereceAdiantamentos();
    void leDocumentosReferenciados();
    void leNotasPapelEChavesReferenciadas();
    void mostraAvisoPreenchimento();

    const GeracaoImportacao& geracao_;
    std::unique_ptr<RegrasItensImportacao> itens_;
    std::unique_ptr<RegrasTitulosImportacao> titulos_;
    std::unique_ptr<DistribuicaoCustoImportacao> distribuicao_;
    std::unique_ptr<RegrasCategoriaImportacao> categoria_;
    std::unique_ptr<MapeamentoDePara> mapeamento_;
    std::unique_ptr<PaineisCategoria> paineis_;
    std::unique_ptr<GravacaoImportacao> gravacao_;
    void perguntaNotaDeEntrada() const;
    std::optional<DocumentoXml> documento_;
    int sequencialTitulo_ = 1;
};

// The header of the document into the state's text fields (the Part of the loading that reads the
// XML alone).
void leCabecalhoDocumento(const DocumentoXml& documento, const GeracaoImportacao& geracao, EstadoImportacao& estado);

// A supplier item of an NF-e as the document writes it, with its taxes read: its texts are views of
// the document's bytes (the document must outlive them), made QStrings where they are kept.
struct ItemDocumento : CamposItemXml {
    int posicao = 0;   // among the document's det, from 1
    IcmsLido icms;
    TributoLido ipi, pis, cofins;
};
std::vector<ItemDocumento> leItensNFe(const DocumentoXml& documento, const GeracaoImportacao& geracao);

// The document total as a decimal of the XML; 0 when that is no number.
double valorTotalDocumento(const QString& valorTotal);

// A referenced document found or not among the company's invoices (Q_BuscaNotaEntradaSaida).
struct DocumentoReferenciado {
    QString chave;
    bool encontrado = false;
    QString dataEmissao, serie, mod, valor, especie, tipoDoc, situacao;
    double nota = 0;
    double sequencialNota = 0;
};
DocumentoReferenciado buscaDocumentoReferenciado(const QString& chave, double codigoEmpresa, const QString& especieNaoEncontrado);
// The keys a CT-e references: infCTeNorm/infDoc/infNFe (with especie "NFe") and infCteComp/chCTe
// ("CTe"), in that order.
std::vector<std::pair<QString, QString>> chavesReferenciadas(const DocumentoXml& documento);
// The documents a CT-e 1.04 carries under its sender, as rows of the referenced-documents table: the
// walk from the first infNF of infCte/rem (else of infCte/infCTeNorm) through its following siblings,
// then the walk from the first infNFe of rem, each key looked up among the company's fiscal documents.
void leDocumentosRemetente(const DocumentoXml& documento, double codigoEmpresa, db::MemDataset& tabela);

} // namespace kavro::xmlimport
