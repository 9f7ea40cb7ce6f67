#pragma once
// The rules of the XML source dialog ("Dados XML") that need no control: the states of its controls by
// kind and source, the checks before an import, the NF-e address at the fiscal-document service and the
// check of its reply, the layout version of a document and the generation of the import form it opens,
// the CT-e found in a folder with its move to the backup folder, and the text clean-up.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::xmlimport {

enum class TipoDocumentoOrigem { NFe, CTe };   // RGPTIPO
enum class FonteCTe { Arquivo, Pasta };        // RGTipoImportacao

// The controls of the dialog after a click on the kind or the source.
struct EstadoDadosXml {
    QString lblComando;
    bool b_arquivo = false;
    bool btnImportacaoPasta = false;
    bool RGTipoImportacao = false;      // enabled
    bool camposPasta = false;           // edtChaveAcesso, edtCaminhoBackup, their labels, btnCaminhoBackup
    bool preferencias = false;          // edt_ChaveAcesso from "caminho", edtCaminhoBackup from "caminhoBackup"
};
// `fonteMudou`: the click was on the source (RGTipoImportacao), else on the kind.
EstadoDadosXml estadoDadosXml(TipoDocumentoOrigem tipo, FonteCTe fonte, bool fonteMudou);

// A file name without extension gets ".xml".
QString comExtensaoXml(const QString& nome);

// What the checks before the import read of the dialog.
struct EntradaDadosXml {
    TipoDocumentoOrigem tipo = TipoDocumentoOrigem::NFe;
    FonteCTe fonte = FonteCTe::Arquivo;
    QString edt_ChaveAcesso;            // the NF-e key, the CT-e file or the import folder
    QString edtCaminhoBackup;
    QString edtChaveAcesso;             // the CT-e key looked for in the folder
};
struct RecusaDadosXml {
    QString texto;
    QString foco;                       // the control that takes the focus
    bool erro = false;                  // an error box (else a warning)
};
// The first refusal of the checks before the import, or none. A CT-e file name without extension gets
// ".xml" in `e`. An NF-e key must be 44 digits with its check digit before any request.
std::optional<RecusaDadosXml> recusaImportacaoDadosXml(EntradaDadosXml& e);

// The address of an NF-e at the fiscal-document service, every value of the query encoded.
QString enderecoXmlNotaServico(const QString& servidor, const QString& chave, const QString& grupo, const QString& cnpj);

// The lines shown when the service does not hold the document.
QString avisoNotaNaoEncontradaServico();
// Raises when the reply reports an exception: the advice (shown first through `avisa`) for a document
// not found, else what follows the first two delimiters. A reply without "EXCEPTION" passes.
void validaRetornoServicoXml(const QString& texto, const QString& delimitador, const std::function<void(const QString&)>& avisa);

// The layout version of a document: an NF-e's by its text ("2.00", then "3.10", then "4.00", the later
// found winning; empty when none), a CT-e's the versao of its document element (empty when it does not
// parse).
QString versaoDocumentoOrigem(TipoDocumentoOrigem tipo, const QString& texto);
// The generation (1, 2 or 3) of the import form for a version; 0 for an NF-e version not supported.
int geracaoDaVersao(TipoDocumentoOrigem tipo, const QString& versao);
inline constexpr const char* kVersaoNFeNaoSuportada =
    "Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!";

// The CT-e file of a folder import, kept for the move after the save.
struct ArquivoCTePasta {
    QString pasta;
    QString pastaBackup;
    QString nome;
    QString texto;
};
// The last "*.xml" file of `pasta` (in name order) whose name contains `chave`, read; the backup folder
// made with its parents. None when no file matches.
std::optional<ArquivoCTePasta> procuraCTeNaPasta(const QString& pasta, const QString& chave, const QString& pastaBackup);
// Writes the kept text whole under its name into the backup folder, then removes the file from the import
// folder. Nothing when that file is gone. Raises, keeping the original, when the backup cannot be written.
void moveCTeParaBackup(const ArquivoCTePasta& arquivo);

// Accents and special characters replaced, in the four ordered lists.
QString retiraCaracteres(QString retorno);

} // namespace kavro::xmlimport
