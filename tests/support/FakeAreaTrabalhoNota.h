#pragma once
// A workspace for the import's tests: its datasets on "Data_Base", a scripted reply of the XML
// service, and a record of what the import called on the browse form and on the editor. Installed as
// the workspace in force for its lifetime.
#include "inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/IAreaTrabalhoNota.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <functional>

namespace kavro::test {

class FakeEditorNotaImportacao : public inbound::IEditorNotaImportacao {
public:
    db::Query Q_Item_Entrada{QStringLiteral("Data_Base")};
    db::Query* MainTable = nullptr;
    int solicita_boletim_ocorrencia = 1;
    double SequenceNotaEntradaImportacao = 0;
    int devolucao = -1;                       // the last HabilitaFornecedorOuCliente
    QStringList chamadas;                     // the calls, in order
    std::function<void()> aoConferir;         // b_conferir_notaClick (may raise)
    // The item editor whose unit cost costs a row the import saves (none: the import's own cost).
    inbound::INota_Entrada_Detalhe_Item_Novo* itemEditor = nullptr;

    db::Query& itensNotaEntrada() override { return Q_Item_Entrada; }
    db::Query* tabelaPrincipal() override { return MainTable; }
    void defineTabelaPrincipal(db::Query* tabela) override { MainTable = tabela; }
    void defineSolicitaBoletimOcorrencia(int valor) override { solicita_boletim_ocorrencia = valor; }
    void defineSequenceNotaEntradaImportacao(double chave) override { SequenceNotaEntradaImportacao = chave; }
    void HabilitaFornecedorOuCliente(int Devolucao) override;
    void b_conferir_notaClick(QObject* Sender) override;
    void AlteraRegistro(db::Query& MTable) override;
    // The row edited, costed (by `custo`, else by the item editor pointed at it) and posted.
    void gravaCustoItem(db::Query& itens, const std::function<void()>& custo) override
    {
        if (itemEditor)
            itemEditor->setMainTable(&itens);
        itens.edit();
        if (custo)
            custo();
        else if (itemEditor)
            itemEditor->antesDeGravarItem();
        itens.post();
    }
};

class FakeAreaTrabalhoNota : public inbound::IAreaTrabalhoNota {
public:
    FakeAreaTrabalhoNota();
    ~FakeAreaTrabalhoNota() override;

    db::Query Q_Nota_Entrada{QStringLiteral("Data_Base")};
    db::Query Q_Empresa{QStringLiteral("Data_Base")};
    db::Query Q_ParametrosEDoc{QStringLiteral("Data_Base")};
    QString ServerURL;
    bool telaChamadaNotaEntrada = true;
    QString v_numero_titulo;
    QDialog* F_Dados_XML_Novo = nullptr;
    FakeEditorNotaImportacao editor;
    // The reply of a GET (raises when it raises); the URLs asked.
    std::function<QString(const QString& url)> respostaServidor;
    QStringList urlsPedidas;
    QStringList chamadas;

    db::Query& notasEntrada() override { return Q_Nota_Entrada; }
    db::Query& empresas() override { return Q_Empresa; }
    db::Query& parametrosEDoc() override { return Q_ParametrosEDoc; }
    QString enderecoServidor() const override { return ServerURL; }
    QString obtemDoServidor(const QString& url) override;
    bool chamadaComoAreaTrabalho() const override { return telaChamadaNotaEntrada; }
    void defineNumeroTitulo(const QString& numero) override { v_numero_titulo = numero; }
    QString numeroTitulo() const override { return v_numero_titulo; }
    void FormShow(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    QDialog* dadosXml() override { return F_Dados_XML_Novo; }
    inbound::IEditorNotaImportacao& editorNota() override { return editor; }

private:
    inbound::IAreaTrabalhoNota* anterior_ = nullptr;
};

} // namespace kavro::test
