/*
 * Turns the XML text of a supplier's NF-e or CT-e into an inbound invoice header. A small form
 * holds the text, the dates and the category; saving parses the text again, checks the category,
 * and passes the document with the user's data to criaNotaEntradaMinima, which resolves the
 * supplier, refuses a repeated key and inserts one row in a transaction. The two generations share
 * a template and differ in supplier source, message prefix and load trigger. The batch flag
 * vImportacaoMultiCTe decides whether a failure is shown here or passed to the caller, and whether
 * a successful save closes the form.
 */
#include "xmlimport/ImportacaoXmlProvisorio.h"

#include "framework/C_Form5.h"
#include "framework/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kavro::xmlimport {

namespace {

db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

// The stand-in's screen: the document's text, the two dates, the entry category and the save.
class FormImportacaoProvisoria : public framework::TF_Single_Form5 {
public:
    explicit FormImportacaoProvisoria(const QString& nomeClasse, const QString& titulo, QWidget* parent)
        : framework::TF_Single_Form5(parent)
    {
        setObjectName(nomeClasse);
        setWindowTitle(titulo);
        auto* layout = new QFormLayout(clientArea());
        XMLDocument1 = new QPlainTextEdit;
        XMLDocument1->setObjectName(QStringLiteral("XMLDocument1"));
        // Read-only because the text enters through setXml; the user reviews the document but
        // saves it as it was loaded.
        XMLDocument1->setReadOnly(true);
        edt_DataEmi = new QDateEdit;
        edt_DataEmi->setObjectName(QStringLiteral("edt_DataEmi"));
        edt_DataEmi->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edt_Data = new QDateEdit;
        edt_Data->setObjectName(QStringLiteral("edt_Data"));
        edt_Data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edt_CategoriaEntrada = new QLineEdit;
        edt_CategoriaEntrada->setObjectName(QStringLiteral("edt_CategoriaEntrada"));
        lbDescricaoCategoria = new QLabel;
        lbDescricaoCategoria->setObjectName(QStringLiteral("lbDescricaoCategoria"));
        layout->addRow(QStringLiteral("Emissão"), edt_DataEmi);
        layout->addRow(QStringLiteral("Entrada"), edt_Data);
        layout->addRow(QStringLiteral("Categoria"), edt_CategoriaEntrada);
        layout->addRow(QString(), lbDescricaoCategoria);
        layout->addRow(QStringLiteral("XML"), XMLDocument1);
        B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar a nota de entrada"));
    }

    QPlainTextEdit* XMLDocument1 = nullptr;
    QDateEdit* edt_DataEmi = nullptr;
    QDateEdit* edt_Data = nullptr;
    QLineEdit* edt_CategoriaEntrada = nullptr;
    QLabel* lbDescricaoCategoria = nullptr;
    QToolButton* B_Grava = nullptr;
};

// The behaviour both generations share; `Interface` is the generation's.
template <class Interface>
class ImportacaoProvisoria : public Interface {
public:
    ImportacaoProvisoria(const QString& titulo, const QString& prefixoCategoria, QWidget* parent)
        : form_(new FormImportacaoProvisoria(QLatin1String(Interface::nomeFormulario), titulo, parent)),
          prefixoCategoria_(prefixoCategoria)
    {
        form_->ensureCreated();
        // With form_ as the connection's context, the click handler goes away with the form. The
        // click passes through executaNaTela, whereas a caller invoking B_GravaClick directly gets
        // the exceptions itself.
        QObject::connect(form_->B_Grava, &QToolButton::clicked, form_, [this] { executaNaTela([this] { B_GravaClick(form_); }); });
    }
    ~ImportacaoProvisoria() override { delete form_; }

    // The text widget is the document's single store: ExecutaWS parses what xml() reads back from
    // it, so line breaks arrive there as plain \n.
    void setXml(const QString& texto) override { form_->XMLDocument1->setPlainText(texto); }
    QString xml() const override { return form_->XMLDocument1->toPlainText(); }
    void setDataEmissao(const QDate& data) override
    {
        form_->edt_DataEmi->setDate(data);
        // A QDateEdit holds some date even when none was given, and ignores an invalid one. This
        // flag is what tells B_GravaClick whether to use the widget's date or keep the document's
        // own.
        dataEmissaoInformada_ = data.isValid();
    }
    void setDataEntrada(const QDate& data) override { form_->edt_Data->setDate(data); }
    void setCategoriaEntrada(const QString& codigo) override { form_->edt_CategoriaEntrada->setText(codigo); }
    QDialog& form() override { return *form_; }
    int ShowModal() override { return form_->ShowModal(); }

    void ExecutaWS(const QString& sEspecie) override
    {
        documento_ = leDocumentoXml(xml(), sEspecie);
        this->CNPJEmitente = documento_.cnpjEmitente;
        this->CNPJDestinatario = documento_.cnpjDestinatario;
        // A key the caller has already set is kept. The invoice still stores documento_.chave, so
        // nChaveAcesso does not influence the inserted row.
        if (this->nChaveAcesso.isEmpty())
            this->nChaveAcesso = documento_.chave;
    }

    void edt_CategoriaEntradaExit(QObject*) override
    {
        db::Query q(baseDados());
        q.sql() << "SELECT DESCRICAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
        bool ok = false;
        const double codigo = form_->edt_CategoriaEntrada->text().trimmed().toDouble(&ok);
        // Text that is not a number searches for -1, so it ends in the same "não cadastrada" error
        // as an unknown code: " 7 " looks up 7, "7a" looks up -1.
        q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(ok ? codigo : -1);
        q.open();
        if (q.eof())
            throw Error(prefixoCategoria_ + QStringLiteral("Categoria de entrada não cadastrada"));
        form_->lbDescricaoCategoria->setText(q.fieldByName("DESCRICAO").asString());
        // Assigned after the lookup succeeds; a refused code raises above and leaves the previous
        // category and description in place.
        categoria_ = codigo;
    }

    void B_GravaClick(QObject* Sender) override
    {
        // The preparation runs inside gravaImportacaoMinima so that parse and category errors get
        // the same treatment as errors of the insert.
        gravaImportacaoMinima([&] {
            // Parsing must come first, since documento_ is copied below; nEspecie has to be set by
            // then because it selects how the text is read.
            ExecutaWS(this->nEspecie);
            edt_CategoriaEntradaExit(Sender);
            NotaImportada nota;
            nota.codigoEmpresa = this->CodigoEmpresa;
            nota.codigoFornecedor = fornecedorInformado();
            nota.categoria = categoria_;
            nota.dataEntrada = form_->edt_Data->date();
            // The emission date is replaced in a copy, so documento_ stays as parsed.
            DadosDocumentoXml d = documento_;
            if (dataEmissaoInformada_)
                d.dataEmissao = form_->edt_DataEmi->date();
            return std::make_pair(d, nota);
        });
        // Reached on success alone, since any failure leaves by exception. In a batch the form is
        // not closed here, which leaves that to the caller.
        if (!vImportacaoMultiCTe)
            form_->done(QDialog::Accepted);
    }

protected:
    // Zero means no supplier was given, and criaNotaEntradaMinima then searches by the emitter's
    // CNPJ.
    virtual double fornecedorInformado() const { return 0; }

private:
    // A handler of the screen: failures are reported, the silent abort swallowed.
    template <class F>
    void executaNaTela(F&& f)
    {
        try {
            // The Abort thrown by gravaImportacaoMinima follows a message already shown;
            // swallowing it avoids a second dialog and leaves the form open for correction.
            f();
        } catch (const Abort&) {
        } catch (const Error& e) {
            ui::dialogs().error(e.message());
        }
    }

    FormImportacaoProvisoria* form_;
    QString prefixoCategoria_;
    DadosDocumentoXml documento_;
    double categoria_ = 0;
    bool dataEmissaoInformada_ = false;
};

class ImportacaoV3Provisoria : public ImportacaoProvisoria<INota_Entrada_DE_PARA_Produtos_V3_Novo> {
public:
    explicit ImportacaoV3Provisoria(QWidget* parent)
        : ImportacaoProvisoria(QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"), QString(), parent)
    {
        // Creating this form ends batch mode, so a batch caller must set the flag after
        // construction. The V2 constructor leaves the flag untouched.
        vImportacaoMultiCTe = false;
    }
    void HabilitaDesabilitaImpostoEntradaAutomatico() override {}
    void CarregaDadosNotaFiscal() override { ExecutaWS(nEspecie); }

protected:
    double fornecedorInformado() const override { return codigo_fornecedor; }
};

class ImportacaoV2Provisoria : public ImportacaoProvisoria<INota_Entrada_DE_PARA_Produtos_V2_Novo> {
public:
    explicit ImportacaoV2Provisoria(QWidget* parent)
        : ImportacaoProvisoria(QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"), QStringLiteral(" - "), parent)
    {
    }
    // Loads the document without showing anything, so the text and nEspecie must be set before the
    // call.
    void FormShow(QObject*) override { ExecutaWS(nEspecie); }
};

// Matches the CNPJ in the linked entity or in the supplier's own CGC; the left join keeps
// suppliers that have no entity. If several match, the lowest code wins, and 0 reports that none
// did.
double fornecedorPorCnpj(const QString& cnpj)
{
    db::Query q(baseDados());
    q.sql() << "SELECT F.CODIGO_FORNECEDOR"
            << "  FROM KAVRO_MAT.FORNECEDOR F"
            << "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON F.ID_ENTIDADE = E.ID_ENTIDADE"
            << " WHERE E.CPF_CNPJ = :CNPJ OR F.CGC = :CNPJ"
            << " ORDER BY F.CODIGO_FORNECEDOR";
    q.paramByName("CNPJ").setAsString(cnpj);
    q.open();
    return q.eof() ? 0 : q.fieldByName("CODIGO_FORNECEDOR").asFloat();
}

} // namespace

// Returns the new invoice's key. All refusals come before the transaction starts, in the order
// category, entry date, supplier, repeated key, and the first one found is raised. Just the header
// row is written, with no items.
double criaNotaEntradaMinima(const DadosDocumentoXml& documento, const NotaImportada& nota)
{
    const db::Database d = baseDados();
    {
        // Repeats the form's category check because this function can also be called without the
        // form.
        db::Query q(d);
        q.sql() << "SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
        q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(nota.categoria);
        q.open();
        if (q.eof())
            throw Error(QStringLiteral("Categoria de entrada não cadastrada"));
    }
    if (!nota.dataEntrada.isValid())
        throw Error(QStringLiteral("É necessário informar a data de entrada! Por favor verifique!"));
    // A supplier given by the caller takes precedence over the CNPJ: code 120 is used as it is,
    // while 0 triggers the search.
    const double fornecedor = nota.codigoFornecedor > 0 ? nota.codigoFornecedor : fornecedorPorCnpj(documento.cnpjEmitente);
    if (fornecedor <= 0)
        throw Error(QStringLiteral("Fornecedor não cadastrado"));
    recusaChaveJaImportada(nota.codigoEmpresa, documento.chave);

    db::Transaction t(d);
    const double chave = db::nextSequenceValue(d, QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA"));
    double modelo = 0;
    {
        db::Query q(d);
        q.sql() << "SELECT ID_MODELO_DOCUMENTO_EFD FROM KAVRO_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO";
        // The document's own model comes first; without one, a CT-e takes "57" and an NF-e "55". A
        // code absent from the table does not stop the import: the invoice is stored with model id
        // 0.
        q.paramByName("CODIGO").setAsString(documento.modelo.isEmpty() ? (documento.cte ? QStringLiteral("57") : QStringLiteral("55"))
                                                                       : documento.modelo);
        q.open();
        modelo = q.eof() ? 0 : q.fieldByName("ID_MODELO_DOCUMENTO_EFD").asFloat();
    }
    db::Query ins(d);
    // Columns and values pair up by position, so both lists must change together. Five values are
    // fixed in the statement: CONFERIDA 'N', SITUACAO 'A', ORIGEM 'M', CODIGO_INDICE 1 and
    // IMPORTADA 1. The remaining nineteen are bound below.
    ins.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA"
              << " (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,"
              << "  DATA_EMISSAO, DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS, TOTAL_PRODUTOS, SENHA,"
              << "  CONFERIDA, VALOR_IPI, FRETE, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, SUBSTITUICAO_ICMS, ORIGEM,"
              << "  CODIGO_INDICE, CHAVE_ACESSO_NFE, ID_MODELO_DOCUMENTO_EFD, IMPORTADA)"
              << " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_EMPRESA, :NOTA_ENTRADA, :SERIE, :ESPECIE,"
              << "  :DATA_EMISSAO, :DATA_ENTRADA, :DESPESAS_ACESSORIAS, :VALOR_TOTAL, :DESCONTOS, :TOTAL_PRODUTOS, :SENHA,"
              << "  'N', :VALOR_IPI, :FRETE, 'A', :SEQUENCIAL_CATEGORIA_ENTRADA, :SUBSTITUICAO_ICMS, 'M',"
              << "  1, :CHAVE_ACESSO_NFE, :ID_MODELO_DOCUMENTO_EFD, 1)";
    ins.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
    ins.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
    ins.paramByName("CODIGO_EMPRESA").setAsFloat(nota.codigoEmpresa);
    // The number is stored as numeric, so leading zeros are lost: "000123" becomes 123.
    ins.paramByName("NOTA_ENTRADA").setAsFloat(documento.numero.toDouble());
    ins.paramByName("SERIE").setAsString(documento.serie);
    ins.paramByName("ESPECIE").setAsString(documento.cte ? QStringLiteral("CTe") : QStringLiteral("NFe"));
    ins.paramByName("DATA_EMISSAO").setAsDate(documento.dataEmissao);
    ins.paramByName("DATA_ENTRADA").setAsDate(nota.dataEntrada);
    ins.paramByName("DESPESAS_ACESSORIAS").setAsFloat(documento.despesasAcessorias);
    ins.paramByName("VALOR_TOTAL").setAsFloat(documento.valorTotal);
    ins.paramByName("DESCONTOS").setAsFloat(documento.descontos);
    ins.paramByName("TOTAL_PRODUTOS").setAsFloat(documento.totalProdutos);
    // Drawn from a sequence of its own, separate from the one that supplies the invoice key.
    ins.paramByName("SENHA").setAsFloat(db::nextSequenceValue(d, QStringLiteral("KAVRO_MAT.SQ_SENHA_NOTA")));
    ins.paramByName("VALOR_IPI").setAsFloat(documento.valorIpi);
    ins.paramByName("FRETE").setAsFloat(documento.frete);
    ins.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(nota.categoria);
    ins.paramByName("SUBSTITUICAO_ICMS").setAsFloat(documento.substituicaoIcms);
    ins.paramByName("CHAVE_ACESSO_NFE").setAsString(documento.chave);
    ins.paramByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(modelo);
    ins.execSql();
    t.commit();
    return chave;
}

// In a batch the original error goes on to the caller, which can tell which document failed.
// Otherwise the message is shown here and Abort is thrown in its place, so the caller's next
// steps, such as closing the form, do not run.
void gravaImportacaoMinima(const std::function<std::pair<DadosDocumentoXml, NotaImportada>()>& prepara)
{
    try {
        const auto [documento, nota] = prepara();
        criaNotaEntradaMinima(documento, nota);
    } catch (const Error& e) {
        if (vImportacaoMultiCTe)
            throw;
        ui::dialogs().error(e.message());
        throw Abort();
    }
}

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> criaImportacaoV3Provisoria(QWidget* parent)
{
    return std::make_unique<ImportacaoV3Provisoria>(parent);
}

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> criaImportacaoV2Provisoria(QWidget* parent)
{
    return std::make_unique<ImportacaoV2Provisoria>(parent);
}

// Must run before a caller requests either form through FormFactory; callers then depend on the
// two interfaces and not on the classes above.
void registraImportacaoXmlProvisoria()
{
    framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::set(criaImportacaoV3Provisoria);
    framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V2_Novo>::set(criaImportacaoV2Provisoria);
}

} // namespace kavro::xmlimport
