#pragma once
// The controls of an attachment dialog on a simple edit form: the file's name (NOME_ARQUIVO,
// read-only, in bold navy on the menu colour) with its file button (F3 clicks it) and the
// description memo (DESCRICAO, at most 250 characters). The chosen file's full path is kept in the
// caller's `arquivoAnexado` until its save stores the bytes; the row keeps only the name.
#include <QString>

class QFormLayout;
class QToolButton;
class QWidget;

namespace kavro::db {
class DataSource;
class Query;
} // namespace kavro::db

namespace kavro::framework {

class TDBEdit;
class TDBMemo;

// The largest file an attachment dialog takes, in megabytes: the setting "anexos/tamanho_maximo_mb",
// 50 unless set (a value that is no positive number counts as unset).
qint64 tamanhoMaximoAnexoMb();
// The refusal of a file above that limit.
QString msgAnexoGrandeDemais(const QString& arquivo, qint64 limiteMb);

struct ControlesAnexo {
    TDBEdit* edtArquivo = nullptr;
    QToolButton* B_Anexo = nullptr;
    TDBMemo* edtDescricao = nullptr;
};
// Dresses the form's edit `edtArquivo` (row 0 of `campos`) and adds its button (made by
// `botaoAoLado`) and the description memo.
ControlesAnexo montaControlesAnexo(QWidget* area, QFormLayout* campos, db::DataSource& fonte, TDBEdit* edtArquivo,
                                   QToolButton* botao);
// The file button: the chooser of the dialog service ("*.*"); cancel changes nothing; a file above
// the limit is refused with its message; otherwise its full path into `arquivoAnexado`, its name
// into NOME_ARQUIVO of `tabela` (put into edit), the focus on the description.
void escolheArquivoAnexo(db::Query* tabela, QString& arquivoAnexado, const ControlesAnexo& controles);

} // namespace kavro::framework
