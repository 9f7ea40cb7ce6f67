/*
 * Runs the dialog that obtains a supplier's XML and opens the import form suited to its version.
 * ImportaXML has to run first, because it loads the company's parameters and builds the HTTP
 * client that the import uses. The import button then checks the fields, gets the text from the
 * service, a file or a folder, and lets criaForm build and feed the form; an NF-e is also checked
 * against the database before the form is shown. One form is held at a time, and a file found in a
 * folder is remembered so that moverXML can move it later.
 */
#include "xmlimport/U_Dados_XML_Novo.h"
#include "core/ArquivoXmlFornecedor.h"
#include "xmlimport/ValoresDocumento.h"

#include "framework/widgets/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "platform/xml/Xml.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace kavro::xmlimport {

namespace {

// Both remembered paths are stored under this prefix, followed by a slash and the field name.
const QString kChavePreferencias = QStringLiteral("Software/Quorvane/preferencias/NotaEntradaImportacaoXML");
const QString kTituloPasta = QStringLiteral("Selecione uma pasta");

// The key of a document: its infNFe or infCte Id without the prefix.
QString chaveDoDocumento(const QString& texto)
{
    // An Id of "NFe" followed by 44 digits gives the 44 digits. Text that cannot be parsed, or
    // that has no Id in either element, gives an empty key instead of an exception.
    try {
        pugi::xml_document d;
        xml::parse(d, texto);
        for (const char* no : {"infNFe", "infCte"}) {
            const QString id = xml::attribute(xml::descendant(d.document_element(), no), "Id");
            if (!id.isEmpty())
                return id.mid(3);
        }
    } catch (const xml::XmlError&) {
    }
    return QString();
}

// The first generation's form as the dialog drives the others: its context and calls.
class PrimeiraGeracaoDadosXml : public IImportacaoXml {
public:
    // The adapter takes ownership of the form, which is destroyed with it.
    explicit PrimeiraGeracaoDadosXml(std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> f) : f_(std::move(f)) {}
    void setXml(const QString& texto) override { f_->setXml(texto); }
    QString xml() const override { return f_->motor().xml; }
    void setDataEmissao(const QDate& data) override { f_->setDataEmissao(data); }
    void setDataEntrada(const QDate& data) override { f_->setDataEntrada(data); }
    void setCategoriaEntrada(const QString& codigo) override { f_->setCategoriaEntrada(codigo); }
    QDialog& form() override { return *f_; }
    // Its ExecutaWS takes no kind: the context carries it.
    void ExecutaWS(const QString& sEspecie) override
    {
        // The context has to be copied into the form before its call and the two CNPJs copied back
        // after it, since the dialog's later checks read them from the interface and not from the
        // wrapped form.
        f_->CodigoEmpresa = CodigoEmpresa;
        f_->nChaveAcesso = nChaveAcesso;
        f_->nEspecie = sEspecie;
        f_->ExecutaWS();
        CNPJEmitente = f_->CNPJEmitente;
        CNPJDestinatario = f_->CNPJDestinatario;
    }
    void edt_CategoriaEntradaExit(QObject* Sender) override { f_->edt_CategoriaEntradaExit(Sender); }
    void B_GravaClick(QObject* Sender) override { f_->B_GravaClick(Sender); }
    int ShowModal() override { return f_->ShowModal(); }

private:
    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> f_;
};

// A header's value of the client (the company's CNPJ digits, its XML group).
QString textoCabecalho(const core::ConexaoXml& c, const char* nome)
{
    // The first header with exactly this name wins; an absent one gives an empty text.
    for (const http::Header& h : c.cabecalhos)
        if (h.first == nome)
            return QString::fromUtf8(h.second);
    return QString();
}

QLineEdit* novoEdit(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    // The length of an access key; fields that hold a path raise it afterwards.
    e->setMaxLength(44);
    return e;
}

QToolButton* novoBotao(QWidget* pai, const char* nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

// Builds the controls in code, prepares the three queries without opening them and connects the
// events last, so nothing set during construction runs a handler. The fields start out hidden or
// shown provisionally; aplicaEstado decides the real layout when the dialog is opened.
TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* parent)
    : TF_Single_Form5(parent),
      Q_ParametrosEDoc(QStringLiteral("Data_Base")),
      Q_CNPJDestinatario(QStringLiteral("Data_Base")),
      Q_ConsultaNota(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_Dados_XML_Novo"));
    setWindowTitle(QStringLiteral("Dados XML"));
    resize(775, 266);

    QWidget* area = clientArea();
    auto* grade = new QGridLayout(area);
    // The button pointers are taken by reference, so one call creates a group and fills both
    // members. The first option starts checked, which leaves the dialog on NF-e and file.
    auto grupo = [area](const char* nome, const char* titulo, QRadioButton*& a, const char* textoA, QRadioButton*& b,
                        const char* textoB) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), area);
        g->setObjectName(QLatin1String(nome));
        auto* l = new QHBoxLayout(g);
        a = new QRadioButton(QString::fromUtf8(textoA), g);
        b = new QRadioButton(QString::fromUtf8(textoB), g);
        l->addWidget(a);
        l->addWidget(b);
        a->setChecked(true);
        return g;
    };
    RGPTIPO = grupo("RGPTIPO", "Tipo Documento", rbNFe, "NFe", rbCTe, "CTe");
    RGTipoImportacao = grupo("RGTipoImportacao", "Tipo Importação", rbArquivo, "Arquivo", rbPasta, "Pasta");
    RGTipoImportacao->setEnabled(false);
    grade->addWidget(RGPTIPO, 0, 0, 1, 2);
    grade->addWidget(RGTipoImportacao, 0, 2, 1, 2);

    lblComando = new QLabel(QStringLiteral("Chave de Acesso"), area);
    lblComando->setObjectName(QStringLiteral("lblComando"));
    edt_ChaveAcesso = novoEdit(area, "edt_ChaveAcesso");
    b_arquivo = novoBotao(area, "b_arquivo");
    btnImportacaoPasta = novoBotao(area, "btnImportacaoPasta");
    grade->addWidget(lblComando, 1, 0);
    grade->addWidget(edt_ChaveAcesso, 1, 1, 1, 2);
    grade->addWidget(b_arquivo, 1, 3);
    // Shares its cell with b_arquivo; visibility decides which of the two is seen.
    grade->addWidget(btnImportacaoPasta, 1, 3);

    lblCaminhoBackup = new QLabel(QStringLiteral("Mover para"), area);
    lblCaminhoBackup->setObjectName(QStringLiteral("lblCaminhoBackup"));
    edtCaminhoBackup = novoEdit(area, "edtCaminhoBackup");
    edtCaminhoBackup->setMaxLength(32767);   // a folder, of any length
    btnCaminhoBackup = novoBotao(area, "btnCaminhoBackup");
    grade->addWidget(lblCaminhoBackup, 2, 0);
    grade->addWidget(edtCaminhoBackup, 2, 1, 1, 2);
    grade->addWidget(btnCaminhoBackup, 2, 3);

    lblChaveAcesso = new QLabel(QStringLiteral("Chave de Acesso"), area);
    lblChaveAcesso->setObjectName(QStringLiteral("lblChaveAcesso"));
    edtChaveAcesso = novoEdit(area, "edtChaveAcesso");
    grade->addWidget(lblChaveAcesso, 3, 0);
    grade->addWidget(edtChaveAcesso, 3, 1, 1, 2);
    // The empty row below takes the spare height, which keeps the fields together at the top.
    grade->setRowStretch(4, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{b_arquivo, btnImportacaoPasta, lblCaminhoBackup, edtCaminhoBackup, btnCaminhoBackup,
                                                      lblChaveAcesso, edtChaveAcesso})
        w->setVisible(false);

    B_Importa = addToolButton(QStringLiteral("B_Importa"), QStringLiteral("&Importa"), QStringLiteral("Importar arquivo"));
    Importar1 = new QAction(QStringLiteral("Importa"), this);
    Importar1->setObjectName(QStringLiteral("Importar1"));
    // Without the inherited menu the action still exists, but appears nowhere in it.
    if (PopupMenu3)
        PopupMenu3->insertAction(Sair1, Importar1);

    Q_ParametrosEDoc.setObjectName(QStringLiteral("Q_ParametrosEDoc"));
    Q_ParametrosEDoc.sql() << "SELECT p.xml_usuario, p.xml_host, p.xml_porta, p.xml_grupo, p.xml_senha, p.edoc_serie_scan,"
                           << "       p.edoc_motivos_contingencia, p.edoc_delimitador, e.cgc cnpj, p.identificacao_ambiente_nfe, e.uf"
                           << "  FROM kavro_nfe.parametros p JOIN kavro_fis.empresa e ON e.codigo_empresa = p.codigo_empresa"
                           << " WHERE p.codigo_empresa = :codigo_empresa";
    Q_CNPJDestinatario.setObjectName(QStringLiteral("Q_CNPJDestinatario"));
    Q_CNPJDestinatario.sql() << "SELECT CGC FROM kavro_fis.empresa WHERE codigo_empresa = :codigo_empresa";
    Q_ConsultaNota.setObjectName(QStringLiteral("Q_ConsultaNota"));
    Q_ConsultaNota.sql() << "SELECT * FROM kavro_mat.nota_entrada WHERE codigo_empresa = :codigo_empresa AND chave_acesso_nfe = :chave_acesso";

    ui::connectGuarded(B_Importa, &QToolButton::clicked, this, [this] { B_ImportaClick(B_Importa); });
    ui::connectGuarded(Importar1, &QAction::triggered, this, [this] { Importar1Click(Importar1); });
    // The clicked signal comes from the user and not from setChecked, so code that changes a radio
    // button must call aplicaEstado itself, as ImportaXML does.
    ui::connectGuarded(rbNFe, &QRadioButton::clicked, this, [this] { rdgTipoDocumentoClick(rbNFe); });
    ui::connectGuarded(rbCTe, &QRadioButton::clicked, this, [this] { rdgTipoDocumentoClick(rbCTe); });
    ui::connectGuarded(rbArquivo, &QRadioButton::clicked, this, [this] { RGTipoImportacaoClick(rbArquivo); });
    ui::connectGuarded(rbPasta, &QRadioButton::clicked, this, [this] { RGTipoImportacaoClick(rbPasta); });
    ui::connectGuarded(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(b_arquivo); });
    ui::connectGuarded(btnImportacaoPasta, &QToolButton::clicked, this, [this] { btnImportacaoPastaClick(btnImportacaoPasta); });
    ui::connectGuarded(btnCaminhoBackup, &QToolButton::clicked, this, [this] { btnCaminhoBackupClick(btnCaminhoBackup); });
    // Fires on Enter as well as on losing the focus. Both key fields share the handler, which
    // works on edt_ChaveAcesso whichever of them was left.
    ui::connectGuarded(edt_ChaveAcesso, &QLineEdit::editingFinished, this, [this] { edt_ChaveAcessoExit(edt_ChaveAcesso); });
    ui::connectGuarded(edtChaveAcesso, &QLineEdit::editingFinished, this, [this] { edt_ChaveAcessoExit(edtChaveAcesso); });
    ui::connectGuarded(edtCaminhoBackup, &QLineEdit::editingFinished, this, [this] { edtCaminhoBackupExit(edtCaminhoBackup); });
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo() = default;

TipoDocumentoOrigem TF_Dados_XML_Novo::tipo() const
{
    // The radio buttons are the only record of the choice, so there is no separate copy to keep in
    // step.
    return rbCTe->isChecked() ? TipoDocumentoOrigem::CTe : TipoDocumentoOrigem::NFe;
}

FonteCTe TF_Dados_XML_Novo::fonte() const
{
    return rbPasta->isChecked() ? FonteCTe::Pasta : FonteCTe::Arquivo;
}

// ---- preferences ----

void TF_Dados_XML_Novo::salvarRegistro(const QString& dir, const QString& campo)
{
    try {
        // A failed write is reported under the name of the preference, since the user would
        // otherwise believe the path was remembered.
        setSetting(kChavePreferencias + QLatin1Char('/') + campo, dir);
    } catch (const Error&) {
        throw Error(QStringLiteral("Não foi possível gravar a preferência \"%1\".").arg(campo));
    }
}

QString TF_Dados_XML_Novo::carregarRegistro(const QString& campo)
{
    try {
        // Unlike writing, a failed read is silent: the path is only a convenience, and an empty
        // one simply leaves the field blank.
        return setting(kChavePreferencias + QLatin1Char('/') + campo).toString();
    } catch (...) {
        return QString();
    }
}

// ---- opening and showing ----

void TF_Dados_XML_Novo::ImportaXML(QObject* /*Sender*/, const QVariant& CodigoEmpresa)
{
    // The query is closed before its parameter changes and opened again, so a second call loads
    // the new company's row.
    Q_ParametrosEDoc.close();
    Q_ParametrosEDoc.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(CodigoEmpresa.toDouble());
    Q_ParametrosEDoc.open();
    codEmpresa = CodigoEmpresa;
    // Reads the connection settings from the query, which must therefore be open on the right
    // company by now.
    IdHTTP1 = core::montaConexaoXmlVerificada(core::parametrosConexaoXml(Q_ParametrosEDoc));
    // The dialog's client: HTTP 1.0, the "encode" header first, any text accepted.
    IdHTTP1.http10 = true;
    IdHTTP1.cabecalhos.prepend(http::Header("encode", "true"));
    IdHTTP1.cabecalhos.append(http::Header("Accept", "text/html, */*"));
    delimitador = IdHTTP1.delimitador;
    ambiente_ = core::textoParametroXml(Q_ParametrosEDoc.fieldByName(QStringLiteral("identificacao_ambiente_nfe")).value());
    ServerURL = IdHTTP1.ServerURL;
    // Opened from the entry note, the dialog is fixed on CT-e and the kind cannot be changed.
    if (FNotaEntradaNovo) {
        rbCTe->setChecked(true);
        RGPTIPO->setEnabled(false);
    } else {
        rbNFe->setChecked(true);
    }
    // Setting the radio buttons above triggers no handler, so the layout is brought in line here,
    // before the dialog appears.
    aplicaEstado(false);
    ShowModal();
}

void TF_Dados_XML_Novo::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Focus is given only to a field that can receive it.
    if (edt_ChaveAcesso->isEnabled() && edt_ChaveAcesso->isVisible())
        edt_ChaveAcesso->setFocus();
    // Reading a local file in place of the service is a developer's choice, never the default.
    vAtivaModoDesenvolvedor = false;
    setWindowTitle(QStringLiteral("Dados XML"));
}

void TF_Dados_XML_Novo::FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift)
{
    TF_Single_Form5::FormKeyDown(Sender, key, shift);
    // Ctrl+Shift+M switches developer mode on and off, with the window title as its only sign. The
    // key is set to 0 to mark it as used, and FormShow switches the mode off again at each
    // showing.
    if (key == Qt::Key_M && (shift & Qt::ControlModifier) && (shift & Qt::ShiftModifier)) {
        vAtivaModoDesenvolvedor = !vAtivaModoDesenvolvedor;
        setWindowTitle(vAtivaModoDesenvolvedor ? QStringLiteral("Dados XML - Modo Desenvolvedor Ativado") : QStringLiteral("Dados XML"));
        key = 0;
        return;
    }
    if (key != Qt::Key_F3)
        return;
    // F3 acts as the search button of the field it is pressed in, and only while that button is
    // visible; otherwise the key is left as it came.
    if ((Sender == edt_ChaveAcesso || Sender == edtChaveAcesso) && b_arquivo->isVisible()) {
        key = 0;
        b_arquivoClick(b_arquivo);
    } else if (Sender == edtCaminhoBackup && btnCaminhoBackup->isVisible()) {
        key = 0;
        btnCaminhoBackupClick(btnCaminhoBackup);
    }
}

// ---- kind and source ----

void TF_Dados_XML_Novo::aplicaEstado(bool fonteMudou)
{
    // The decision of what to show is taken entirely by estadoDadosXml; the lines below only carry
    // it out on the controls.
    const EstadoDadosXml e = estadoDadosXml(tipo(), fonte(), fonteMudou);
    lblComando->setText(e.lblComando);
    // 44 characters for a key; a CT-e's file or folder of any length.
    edt_ChaveAcesso->setMaxLength(tipo() == TipoDocumentoOrigem::NFe ? 44 : 32767);
    b_arquivo->setVisible(e.b_arquivo);
    btnImportacaoPasta->setVisible(e.btnImportacaoPasta);
    RGTipoImportacao->setEnabled(e.RGTipoImportacao);
    for (QWidget* w : std::initializer_list<QWidget*>{edtChaveAcesso, edtCaminhoBackup, lblChaveAcesso, lblCaminhoBackup, btnCaminhoBackup})
        w->setVisible(e.camposPasta);
    // The key typed for a folder search never survives a change of kind or source. Setting or
    // clearing text from code does not count as finishing an edit, so the saved preferences are
    // not rewritten here.
    edtChaveAcesso->clear();
    if (e.preferencias) {
        edt_ChaveAcesso->setText(carregarRegistro(QStringLiteral("caminho")));
        edtCaminhoBackup->setText(carregarRegistro(QStringLiteral("caminhoBackup")));
    } else {
        edt_ChaveAcesso->clear();
    }
}

void TF_Dados_XML_Novo::rdgTipoDocumentoClick(QObject* /*Sender*/) { aplicaEstado(false); }

// The argument tells the state rules that the source changed, where a change of kind passes false.
void TF_Dados_XML_Novo::RGTipoImportacaoClick(QObject* /*Sender*/) { aplicaEstado(true); }

void TF_Dados_XML_Novo::b_arquivoClick(QObject* /*Sender*/)
{
    ui::FileChooserRequest pedido;
    pedido.filter = QStringLiteral("xml|*.xml");
    const QString arquivo = ui::dialogs().openFile(pedido);
    // A cancelled dialog returns an empty name and the field keeps its text.
    if (!arquivo.isEmpty() && fonte() == FonteCTe::Arquivo)
        edt_ChaveAcesso->setText(comExtensaoXml(arquivo));
}

void TF_Dados_XML_Novo::btnImportacaoPastaClick(QObject* /*Sender*/)
{
    // Opens at the path last remembered. File mode saves under the same "caminho" name, so that
    // path may also be a file.
    const QString pasta = ui::dialogs().chooseFolder(kTituloPasta, carregarRegistro(QStringLiteral("caminho")));
    if (pasta.isEmpty())
        return;
    edt_ChaveAcesso->setText(pasta);
    salvarRegistro(pasta, QStringLiteral("caminho"));
}

void TF_Dados_XML_Novo::btnCaminhoBackupClick(QObject* /*Sender*/)
{
    // The backup folder has its own preference, so choosing it leaves the source path alone.
    const QString pasta = ui::dialogs().chooseFolder(kTituloPasta, carregarRegistro(QStringLiteral("caminhoBackup")));
    if (pasta.isEmpty())
        return;
    edtCaminhoBackup->setText(pasta);
    salvarRegistro(pasta, QStringLiteral("caminhoBackup"));
}

void TF_Dados_XML_Novo::edt_ChaveAcessoExit(QObject* /*Sender*/)
{
    // An NF-e's field holds a key and not a path, so it is never saved; an empty field does not
    // erase the remembered path either.
    if (tipo() != TipoDocumentoOrigem::CTe || edt_ChaveAcesso->text().isEmpty())
        return;
    // The extension is completed before saving, so the preference holds the same path that the
    // import will read.
    if (fonte() == FonteCTe::Arquivo)
        edt_ChaveAcesso->setText(comExtensaoXml(edt_ChaveAcesso->text()));
    salvarRegistro(edt_ChaveAcesso->text(), QStringLiteral("caminho"));
}

void TF_Dados_XML_Novo::edtCaminhoBackupExit(QObject* /*Sender*/)
{
    // The same rule as for the source path: only for a CT-e, and only when something was typed.
    if (tipo() == TipoDocumentoOrigem::CTe && !edtCaminhoBackup->text().isEmpty())
        salvarRegistro(edtCaminhoBackup->text(), QStringLiteral("caminhoBackup"));
}

// ---- the import ----

QString TF_Dados_XML_Novo::retornaVersao(const QString& texto) const { return versaoDocumentoOrigem(tipo(), texto); }

void TF_Dados_XML_Novo::criaForm(int geracao, const QString& texto, const QString& especie, const QString& chave)
{
    // The previous form is destroyed before the next one is created, so two are never alive
    // together.
    form_.reset();
    // Generations 3 and 2 have their own interfaces; any other number gives the first generation,
    // wrapped so that the rest of the dialog can treat all three alike.
    if (geracao == 3)
        form_ = framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::create(this);
    else if (geracao == 2)
        form_ = framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V2_Novo>::create(this);
    else
        form_ = std::make_unique<PrimeiraGeracaoDadosXml>(framework::FormFactory<TF_Nota_Entrada_DE_PARA_Produtos>::create(this));
    // Kept for confereNFe, which looks for an entry note with this key after the form exists.
    chaveDocumento_ = chave;
    form_->CodigoEmpresa = codEmpresa.toDouble();
    // Without a parameters row the state is left empty instead of reading a field of no record.
    form_->UfEmpresa = Q_ParametrosEDoc.active() && !Q_ParametrosEDoc.eof() ? Q_ParametrosEDoc.fieldByName(QStringLiteral("uf")).asString()
                                                                           : QString();
    form_->nChaveAcesso = chave;
    form_->nEspecie = especie;
    form_->setXml(texto);
    // Comes last, because it works from the company, key, kind and XML set above.
    form_->ExecutaWS(especie);
}

void TF_Dados_XML_Novo::inicializaDePara(const QString& sXML, const QString& sEspecie)
{
    // The kind is fixed as CT-e, whatever the radio buttons say. The key comes from the document
    // because the screen field holds a file or folder path.
    const int geracao = geracaoDaVersao(TipoDocumentoOrigem::CTe, versaoDocumentoOrigem(TipoDocumentoOrigem::CTe, sXML));
    criaForm(geracao, sXML, sEspecie, chaveDoDocumento(sXML));
}

// Gets the text, cleans and validates it, and only then reads its version, so an unusable answer
// stops the import before a form is built.
void TF_Dados_XML_Novo::importaNFe(const core::ConexaoXml& conexao)
{
    QString texto;
    QString chave = edt_ChaveAcesso->text().trimmed();
    if (vAtivaModoDesenvolvedor) {
        // In developer mode the key field is read as a file path, and the service is not called.
        texto = core::leArquivoXmlFornecedor(comExtensaoXml(edt_ChaveAcesso->text()));
    } else {
        // The group and the company's CNPJ are taken from the client's own headers, so the address
        // agrees with what the connection sends.
        texto = conexao.obtem(enderecoXmlNotaServico(ServerURL, chave, textoCabecalho(conexao, "grupo"), textoCabecalho(conexao, "cnpj")));
    }
    // Every pipe character is removed before the text is validated or parsed.
    texto.remove(QLatin1Char('|'));
    validaRetornoServicoXml(texto, delimitador, [](const QString& aviso) { ui::dialogs().warning(aviso); });
    const int geracao = geracaoDaVersao(TipoDocumentoOrigem::NFe, versaoDocumentoOrigem(TipoDocumentoOrigem::NFe, texto));
    // Zero means that no generation handles this version. The user has been told by then, so Abort
    // ends the import without a message of its own.
    if (geracao == 0) {
        ui::dialogs().warning(QString::fromUtf8(kVersaoNFeNaoSuportada));
        throw Abort();
    }
    // In developer mode the field holds a path: the document gives its own key.
    if (vAtivaModoDesenvolvedor)
        chave = chaveDoDocumento(texto);
    criaForm(geracao, texto, QStringLiteral("NFE"), chave);
}

// Checks an NF-e against the database once its form exists, because the two CNPJs are known only
// after ExecutaWS has filled them. The order is: note already entered, recipient against company,
// supplier registered. The first failure shows its message and aborts, so the form is never
// displayed.
void TF_Dados_XML_Novo::confereNFe()
{
    Q_ConsultaNota.close();
    Q_ConsultaNota.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codEmpresa.toDouble());
    Q_ConsultaNota.paramByName(QStringLiteral("chave_acesso")).setAsString(chaveDocumento_);
    Q_ConsultaNota.open();
    // One row is enough to refuse; its number and entry date help the user find the existing note.
    if (!Q_ConsultaNota.eof()) {
        ui::dialogs().error(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: ")
                            + Q_ConsultaNota.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString() + QStringLiteral("\nData de Entrada: ")
                            + Q_ConsultaNota.fieldByName(QStringLiteral("DATA_ENTRADA")).asString());
        throw Abort();
    }
    CNPJDestinatario = form_->CNPJDestinatario;
    // The recipient is compared only when the configured environment is "1"; under other values
    // this step is skipped.
    if (ambiente_ == QLatin1String("1")) {
        Q_CNPJDestinatario.close();
        Q_CNPJDestinatario.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codEmpresa.toDouble());
        Q_CNPJDestinatario.open();
        // The two numbers are compared as text, so a difference in punctuation alone would count
        // as a mismatch.
        if (Q_CNPJDestinatario.fieldByName(QStringLiteral("CGC")).asString() != CNPJDestinatario) {
            ui::dialogs().error(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."), QStringLiteral("Erro"));
            form_.reset();
            throw Abort();
        }
    }
    db::Query fornecedor(QStringLiteral("Data_Base"));
    fornecedor.sql() << "SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF FROM KAVRO_MAT.FORNECEDOR F"
                     << "  JOIN KAVRO_VEN.ENTIDADE E ON F.ID_ENTIDADE = E.ID_ENTIDADE WHERE E.CPF_CNPJ = :CNPJ";
    fornecedor.paramByName(QStringLiteral("CNPJ")).setAsString(form_->CNPJEmitente);
    fornecedor.open();
    // The supplier is found through the entity that carries the issuer's CNPJ; if several match,
    // the first row is used.
    if (fornecedor.eof()) {
        ui::dialogs().information(QStringLiteral("Fornecedor não cadastrado"), QStringLiteral("Importação XML"));
        throw Abort();
    }
    // Only the third generation's form takes the supplier code. For the others the cast gives null
    // and nothing is set.
    if (auto* v3 = dynamic_cast<INota_Entrada_DE_PARA_Produtos_V3_Novo*>(form_.get()))
        v3->codigo_fornecedor = fornecedor.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
}

void TF_Dados_XML_Novo::B_ImportaClick(QObject* /*Sender*/)
{
    EntradaDadosXml entrada{tipo(), fonte(), edt_ChaveAcesso->text(), edtCaminhoBackup->text(), edtChaveAcesso->text()};
    // The check may rewrite the key field's text in the entry it receives, which is why the next
    // line copies it back to the screen even when the import is refused.
    const std::optional<RecusaDadosXml> recusa = recusaImportacaoDadosXml(entrada);
    edt_ChaveAcesso->setText(entrada.edt_ChaveAcesso);
    if (recusa) {
        if (recusa->erro)
            ui::dialogs().error(recusa->texto);
        else
            ui::dialogs().warning(recusa->texto);
        // The field is found by its object name, so the names set in the constructor must match
        // those the check returns. An empty name means the key field.
        if (auto* foco = findChild<QWidget*>(recusa->foco.isEmpty() ? QStringLiteral("edt_ChaveAcesso") : recusa->foco))
            foco->setFocus();
        throw Abort();
    }
    const bool nfe = tipo() == TipoDocumentoOrigem::NFe;
    if (nfe) {
        try {
            // Abort is caught first and passed on untouched because its message was already shown;
            // the general handler would open a second box. Other errors are shown here and thrown
            // again, so the steps below do not run.
            importaNFe(IdHTTP1);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            ui::dialogs().error(QString::fromUtf8(e.what()), QStringLiteral("Erro ao importar XML"));
            throw;
        }
        // Outside the try block, so an error raised by these checks does not get the reading
        // error's caption.
        confereNFe();
    } else if (fonte() == FonteCTe::Arquivo) {
        try {
            // Reading and building the form share one handler, so a failure in either gets the
            // same caption.
            inicializaDePara(core::leArquivoXmlFornecedor(edt_ChaveAcesso->text()), QStringLiteral("CTE"));
        } catch (const std::exception& e) {
            ui::dialogs().error(QString::fromUtf8(e.what()), QStringLiteral("Erro ao Recuperar XML do Cte! "));
            throw;
        }
    } else {
        // Held in a member and not a local, because moverXML needs it after this search is over.
        arquivo_ = procuraCTeNaPasta(edt_ChaveAcesso->text(), edtChaveAcesso->text(), edtCaminhoBackup->text());
        if (!arquivo_) {
            ui::dialogs().warning(QStringLiteral("Arquivo xml não encontrado!"));
            throw Abort();
        }
        inicializaDePara(arquivo_->texto, QStringLiteral("CTE"));
    }
    // Returns only when the form is closed; the form is then released and the focus goes back to
    // the key field for the next document.
    form_->ShowModal();
    form_.reset();
    edt_ChaveAcesso->setFocus();
}

void TF_Dados_XML_Novo::moverXML()
{
    // Only a CT-e that came from a folder search is moved; an NF-e or a file chosen directly stays
    // where it is.
    if (tipo() != TipoDocumentoOrigem::CTe || fonte() != FonteCTe::Pasta || !arquivo_)
        return;
    moveCTeParaBackup(*arquivo_);
}

} // namespace kavro::xmlimport
