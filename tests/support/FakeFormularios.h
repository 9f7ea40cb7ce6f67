#pragma once
// Fakes of the neighbour subsystems' forms: each records every call a test makes into a shared log
// ("TF_Nota_Entrada_Frete_Novo.NovoRegistro(Q_Frete_Nota)"), posts the row with the values the test
// gives (on the page the test chooses), answers as scripted, and runs its modal displays through the
// dialog service (so the scripted dialog double sees them). FakesFormularios installs them in every
// factory for the lifetime of the object.
#include "framework/widgets/FormFactory.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "payables/ITitulosPagar.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IImportacaoXml.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <memory>

namespace kavro::test {

// The calls every fake of one test writes to.
struct RegistroChamadas {
    QStringList chamadas;
    void registra(const QString& formulario, const QString& chamada) { chamadas << formulario + QLatin1Char('.') + chamada; }
};

// What the user does in an edit form: the values typed, the page shown, save or cancel.
struct RoteiroEdicao {
    QMap<QString, QVariant> valores;
    QString pagina;
    bool grava = true;
};

// The form a fake answers for: hidden, named after the real class, with placeholder controls.
class FormularioFalso : public QDialog {
public:
    explicit FormularioFalso(const char* nomeClasse, const QStringList& controles = {});
};

// The edit protocol of a fake: each entry operation posts (or cancels) the next scripted row.
template <class Interface>
class FakeDialogoEdicao : public Interface {
public:
    explicit FakeDialogoEdicao(std::shared_ptr<RegistroChamadas> registro, const QStringList& controles = {})
        : registro_(std::move(registro)), form_(Interface::nomeFormulario, controles)
    {
    }

    void NovoRegistro(db::Query& t) override { edita(t, QStringLiteral("NovoRegistro"), true); }
    void AlteraRegistro(db::Query& t) override { edita(t, QStringLiteral("AlteraRegistro"), false); }
    void ExcluiRegistro(db::Query& t) override
    {
        registra(QStringLiteral("ExcluiRegistro(%1)").arg(t.objectName()));
        if (confirmaExclusao && !t.isEmpty())
            t.deleteRecord();
    }
    QDialog& form() override { return form_; }

    std::deque<RoteiroEdicao> roteiros;   // one per entry operation; then `padrao`
    RoteiroEdicao padrao;
    bool confirmaExclusao = true;
    QString paginaAtiva;                  // the page the last entry operation showed

protected:
    void registra(const QString& chamada) { registro_->registra(QLatin1String(Interface::nomeFormulario), chamada); }
    // The row just put into insert (novo) or edit state, before the scripted values; its post.
    virtual void aoAbrir(db::Query& /*t*/, bool /*novo*/) {}
    virtual void posta(db::Query& t) { t.post(); }

private:
    void edita(db::Query& t, const QString& operacao, bool novo)
    {
        registra(QStringLiteral("%1(%2)").arg(operacao, t.objectName()));
        RoteiroEdicao r = padrao;
        if (!roteiros.empty()) {
            r = roteiros.front();
            roteiros.pop_front();
        }
        paginaAtiva = r.pagina;
        if (novo)
            t.append();
        else
            t.edit();
        aoAbrir(t, novo);
        for (auto it = r.valores.cbegin(); it != r.valores.cend(); ++it)
            t.fieldByName(it.key()).setValue(it.value());
        if (r.grava)
            posta(t);
        else
            t.cancel();
    }

    std::shared_ptr<RegistroChamadas> registro_;
    FormularioFalso form_;
};

// A fake dialog shown modally: its result is the dialog service's answer.
template <class Interface>
class FakeDialogoModal : public Interface {
public:
    explicit FakeDialogoModal(std::shared_ptr<RegistroChamadas> registro) : registro_(std::move(registro)), form_(Interface::nomeFormulario) {}
    QDialog& form() override { return form_; }
    int ShowModal() override
    {
        registra(QStringLiteral("ShowModal"));
        return ui::dialogs().exec(form_);
    }

protected:
    void registra(const QString& chamada) { registro_->registra(QLatin1String(Interface::nomeFormulario), chamada); }
    std::shared_ptr<RegistroChamadas> registro_;
    FormularioFalso form_;
};

class FakeOutraTributacao : public FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Outra_Tributacao_Novo> {
public:
    using FakeDialogoEdicao::FakeDialogoEdicao;
    bool codigoRetencaoVisivel() override { return retencaoVisivel; }
    bool retencaoVisivel = false;
};

class FakeCusto : public FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Custo_Novo> {
public:
    explicit FakeCusto(std::shared_ptr<RegistroChamadas> r);
    db::Query& Q_ContaContabil() override { return contaContabil; }
    void verifica_conta_contabil(double codigo_empenho) override;
    // Rows the test gives: possui_objeto_custo, possui_centro_custo, codigo_conta_contabil.
    db::MemDataset contaContabil;
};

class FakeTributacao : public FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Tributacao_Novo> {
public:
    using FakeDialogoEdicao::FakeDialogoEdicao;
    int tipoImpostoSelecionado() override { return tipoImposto; }
    int tipoTributacaoSelecionado() override { return tipoTributacao; }
    int tipoImposto = 0;
    int tipoTributacao = 0;
};

// The item editor: its row goes through the item's save of the invoice editor that made it
// (editorItens), with a context of its own datasets and switches; every routine it runs is logged.
class FakeItem : public FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Item_Novo> {
public:
    explicit FakeItem(std::shared_ptr<RegistroChamadas> r);
    void setMainTable(db::Query* t) override { mainTable = t; }
    inbound::ContextoGravacaoItem contextoGravacao() override;
    void antesDeGravarItem() override;
    db::Query& Q_SeriePlaca() override { return seriePlaca; }
    void itemEscrito(bool compraGrade, const QVariant& sequencialItem) override;
    void excluirCiapItem(double item) override { registra(QStringLiteral("excluirCiapItem(%1)").arg(item, 0, 'f', 0)); }
    bool configurarCampoDesconto(double item, double desconto, const QString& gravar) override;

    db::Query* mainTable = nullptr;
    // NOTA_COMPLEMENTO, NOTA_TRANSFERENCIA_ICMS; ID_BEM, DESCRICAO; QUANTIDADE; the distribution row's
    // codigo_material, codigo_almoxarifado, SEQUENCIAL_NOTA_ENTRADA; the plates and serials.
    db::MemDataset categoria, bem, totalLote, objetoCusto, seriePlaca;
    int controle_patrimonial = 0;
    QString vOperacaoControlePatrimonial;
    bool ClickAdiciona = false;
    QVariant valorUnitario;               // written into VALOR_UNITARIO by Valor_Unitario when set
    bool respostaCiap = true;
    bool respostaDesconto = false;
    // What the save asked of the controls.
    std::vector<inbound::FocoItem> focos;
    bool codigoBemHabilitado = false;

protected:
    void aoAbrir(db::Query& t, bool novo) override;
    void posta(db::Query& t) override;

private:
    void Valor_Unitario();
};

class FakeDivergenciaDetalhe : public FakeDialogoModal<inbound::IConsulta_Divergencia_Detalhe_Novo> {
public:
    explicit FakeDivergenciaDetalhe(std::shared_ptr<RegistroChamadas> r);
    db::Query& Q_Compra() override { return compra; }
    db::Query compra;                     // the test may give it other SQL
};

class FakeJustificativa : public FakeDialogoModal<inbound::IConsulta_Divergencia_Baixar> {
public:
    using FakeDialogoModal::FakeDialogoModal;
    QString justificativa() override
    {
        registra(QStringLiteral("justificativa"));
        return texto;
    }
    QString texto;
};

class FakeHistoricoOrdemCompra : public FakeDialogoModal<inbound::INota_Entrada_Detalhe_OC_Novo> {
public:
    explicit FakeHistoricoOrdemCompra(std::shared_ptr<RegistroChamadas> r);
    db::Query& Q_Notas() override { return notas; }
    db::Query notas;
};

class FakeTituloAdiantamento : public FakeDialogoModal<inbound::INota_Entrada_Detalhe_Titulo_Adiantamento> {
public:
    explicit FakeTituloAdiantamento(std::shared_ptr<RegistroChamadas> r);
    db::Query& Q_Titulo_Adiantamento() override { return lista; }
    db::Query lista;
};

class FakeTitulosCompensacao : public FakeDialogoModal<inbound::INota_Entrada_Detalhe_Titulos_Compensacao> {
public:
    explicit FakeTitulosCompensacao(std::shared_ptr<RegistroChamadas> r);
    db::Query& Q_Titulo_Compensacao() override { return lista; }
    int ShowModal() override;
    db::Query lista;
    bool inserir = false;                 // InseriuCompensacao after the display
};

class FakeTituloPagarDetalhe : public payables::IF_Titulo_Pagar_Detalhe {
public:
    explicit FakeTituloPagarDetalhe(std::shared_ptr<RegistroChamadas> r, db::Query& titulos);
    QDialog& form() override { return form_; }
    QAction* Novo1() override { return novo1_; }
    int ShowModal() override;
    void ExcluiRegistro(db::Query& t) override;
    RoteiroEdicao roteiro;                // what the user completes on ShowModal

private:
    std::shared_ptr<RegistroChamadas> registro_;
    db::Query& titulos_;
    FormularioFalso form_;
    QAction* novo1_;
};

class FakeTituloPagar : public payables::ITitulo_Pagar {
public:
    explicit FakeTituloPagar(std::shared_ptr<RegistroChamadas> r);
    QDialog& form() override { return form_; }
    db::Query& Q_TituloPagar() override { return titulos; }
    db::Query& Q_Empresa() override { return empresas; }
    void B_AlteraClick(QObject*) override;
    payables::IF_Titulo_Pagar_Detalhe& F_Titulo_Pagar_Detalhe() override { return detalhe; }
    db::Query titulos;                    // SQL and update object the test gives
    db::Query empresas;
    FakeTituloPagarDetalhe detalhe;

private:
    std::shared_ptr<RegistroChamadas> registro_;
    FormularioFalso form_;
};

// The import forms: ExecutaWS answers the scripted CNPJs; B_GravaClick fails with the scripted error,
// raised while inbound::vImportacaoMultiCTe is set and shown (then a silent abort) otherwise.
template <class Interface>
class FakeImportacaoXml : public Interface {
public:
    explicit FakeImportacaoXml(std::shared_ptr<RegistroChamadas> r) : registro_(std::move(r)), form_(Interface::nomeFormulario) {}
    void setXml(const QString& t) override
    {
        registra(QStringLiteral("setXml"));
        xml_ = t;
    }
    QString xml() const override { return xml_; }
    void setDataEmissao(const QDate& d) override { registra(QStringLiteral("setDataEmissao(%1)").arg(d.toString(Qt::ISODate))); }
    void setDataEntrada(const QDate& d) override { registra(QStringLiteral("setDataEntrada(%1)").arg(d.toString(Qt::ISODate))); }
    void setCategoriaEntrada(const QString& c) override { registra(QStringLiteral("setCategoriaEntrada(%1)").arg(c)); }
    QDialog& form() override { return form_; }
    void ExecutaWS(const QString& especie) override
    {
        registra(QStringLiteral("ExecutaWS(%1)").arg(especie));
        if (leXml)
            leXml(xml_);
        this->CNPJEmitente = cnpjEmitente;
        this->CNPJDestinatario = cnpjDestinatario;
    }
    void edt_CategoriaEntradaExit(QObject*) override { registra(QStringLiteral("edt_CategoriaEntradaExit")); }
    void B_GravaClick(QObject*) override
    {
        registra(QStringLiteral("B_GravaClick"));
        if (erroGravacao.isEmpty())
            return;
        if (inbound::vImportacaoMultiCTe)
            throw Error(erroGravacao);
        ui::dialogs().error(erroGravacao);
        throw Abort();
    }
    int ShowModal() override
    {
        registra(QStringLiteral("ShowModal"));
        return ui::dialogs().exec(form_);
    }

    QString cnpjEmitente, cnpjDestinatario;
    QString erroGravacao;                 // empty: the save succeeds
    std::function<void(const QString&)> leXml;   // the form's reading of the document, run by ExecutaWS

protected:
    void registra(const QString& c) { registro_->registra(QLatin1String(Interface::nomeFormulario), c); }

private:
    std::shared_ptr<RegistroChamadas> registro_;
    FormularioFalso form_;
    QString xml_;
};

class FakeImportacaoV3 : public FakeImportacaoXml<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> {
public:
    explicit FakeImportacaoV3(std::shared_ptr<RegistroChamadas> r);
    void HabilitaDesabilitaImpostoEntradaAutomatico() override { registra(QStringLiteral("HabilitaDesabilitaImpostoEntradaAutomatico")); }
    void CarregaDadosNotaFiscal() override { registra(QStringLiteral("CarregaDadosNotaFiscal")); }
};

class FakeImportacaoV2 : public FakeImportacaoXml<xmlimport::INota_Entrada_DE_PARA_Produtos_V2_Novo> {
public:
    using FakeImportacaoXml::FakeImportacaoXml;
    void FormShow(QObject*) override { registra(QStringLiteral("FormShow")); }
};

// One factory's fakes: each form made while it lives is a new F, configured by `configura`; `ultimo`
// is the last one made (valid until its caller frees it).
template <class Interface, class Fake>
class FabricaFake {
public:
    explicit FabricaFake(std::shared_ptr<RegistroChamadas> registro)
        : registro_(std::move(registro)), escopo_([this](QWidget*) {
              auto f = std::make_unique<Fake>(registro_);
              if (configura)
                  configura(*f);
              ultimo = f.get();
              ++criados;
              return std::unique_ptr<Interface>(std::move(f));
          })
    {
    }
    std::function<void(Fake&)> configura;
    Fake* ultimo = nullptr;
    int criados = 0;

private:
    std::shared_ptr<RegistroChamadas> registro_;
    framework::ScopedFormFactory<Interface> escopo_;
};

// Every neighbour form faked while the object lives; the previous factories come back afterwards.
struct FakesFormularios {
    FakesFormularios();
    std::shared_ptr<RegistroChamadas> registro;
    FabricaFake<inbound::INota_Entrada_Frete_Novo, FakeDialogoEdicao<inbound::INota_Entrada_Frete_Novo>> frete;
    FabricaFake<inbound::INota_Entrada_Detalhe_Ordem_Novo, FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Ordem_Novo>> ordem;
    FabricaFake<inbound::INota_Entrada_Detalhe_Item_Novo, FakeItem> item;
    FabricaFake<inbound::INota_Entrada_Detalhe_Outra_Tributacao_Novo, FakeOutraTributacao> outraTributacao;
    FabricaFake<inbound::IConsulta_Divergencia_Detalhe_Novo, FakeDivergenciaDetalhe> divergencia;
    FabricaFake<inbound::INota_Entrada_Detalhe_Custo_Novo, FakeCusto> custo;
    FabricaFake<inbound::INota_Entrada_Detalhe_Historico_Equipamento_Novo,
                FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Historico_Equipamento_Novo>>
        historicoEquipamento;
    FabricaFake<inbound::INota_Entrada_Detalhe_Tributacao_Novo, FakeTributacao> tributacao;
    FabricaFake<inbound::INota_Entrada_Detalhe_Anexos_Novo, FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Anexos_Novo>> anexos;
    FabricaFake<inbound::IConsulta_Divergencia_Baixar, FakeJustificativa> justificativa;
    FabricaFake<inbound::INota_Entrada_Detalhe_OC_Novo, FakeHistoricoOrdemCompra> historicoOrdemCompra;
    FabricaFake<inbound::INota_Entrada_Detalhe_Titulo_Adiantamento, FakeTituloAdiantamento> adiantamento;
    FabricaFake<inbound::INota_Entrada_Detalhe_Titulos_Compensacao, FakeTitulosCompensacao> compensacao;
    FabricaFake<inbound::INota_entrada_Detalhe_Documento_Referenciados_Novo,
                FakeDialogoEdicao<inbound::INota_entrada_Detalhe_Documento_Referenciados_Novo>>
        documentosReferenciados;
    FabricaFake<payables::ITitulo_Pagar, FakeTituloPagar> tituloPagar;
    FabricaFake<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo, FakeImportacaoV3> importacaoV3;
    FabricaFake<xmlimport::INota_Entrada_DE_PARA_Produtos_V2_Novo, FakeImportacaoV2> importacaoV2;
};

} // namespace kavro::test
