#pragma once
// The catalogue of document models (KAVRO.MODELO_DOCUMENTO with its parameters and queries) as the
// print forms read it, and the rules those forms share.
//
// A user may use a model when the model's folder belongs to a document group that lists the session's
// user, compared for equality (a group's user value is never a pattern). The SQL of a model's queries is
// written by users: only one query (SELECT or WITH) is accepted, and it runs read-only
// (platform/db/ReadOnly.h).
#include "platform/db/Backend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::printing {

// Texts of the document-print forms.
extern const QString kDocumentoNaoLocalizado;   // "Atenção! Documento não localizado. Por favor verifique."
extern const QString kInformeModelo;            // "Informe um modelo antes !!!"
extern const QString kProblemasModelo;          // "Problemas ao buscar o modelo. Verifique o cadastro de modelos!"
extern const QString kProcessoConcluido;        // "Processo Concluído!"
extern const QString kSemSoftware;              // no program to show the documents (two lines)
extern const QString kTituloAdvertencia;        // ".:: Advertência ::."
extern const QString kTituloAviso;              // ".:: Aviso ::."

enum class TipoParametro { Caracter, Numerico, Data, Lista, Outro };

struct ParametroModelo {
    QString nome;
    QString label;
    QString tipoTexto;            // as stored ("Caracter", "Numérico", ...)
    TipoParametro tipo = TipoParametro::Outro;
    QVariant valorDefault;
    int tamanho = 0;
    int ordem = 0;
    bool pesquisaDescricao = false;
    bool interno = false;
    double idConsulta = 0;        // its search query; 0 none
};

struct ConsultaModelo {
    double id = 0;
    QString nome;
    QString comandoSql;
    double idMaster = 0;          // 0: top level
};

struct Modelo {
    double id = 0;
    QString descricao;
    QString tipo;                 // "R": a stored report definition
    QString nomeArquivo;
    QByteArray conteudo;          // MODELO
    bool relatorio() const { return tipo.trimmed().toUpper() == QLatin1String("R"); }
};

// The type of a parameter by its stored name, compared in upper case: "CARACTER", "NUMÉRICO", "DATA",
// "LISTA DE VALORES"; anything else is Outro.
TipoParametro tipoParametro(const QString& tipo);
// The type a query parameter takes from a model parameter: text, floating point, date and time;
// Unknown for any other type.
db::FieldType tipoCampo(TipoParametro tipo);

// The search of the models the session's user may use: "Código", "Descrição".
QString sqlModelosPermitidos();
// The model's code as the edit holds it ("9700"); none for a text that is no whole number.
std::optional<double> codigoModelo(const QString& texto);
// DESCRICAO of the model with that code among the user's; none when there is none.
std::optional<QString> descricaoModeloPermitido(double id);
// The model's row among the user's; none when there is none.
std::optional<Modelo> leModeloPermitido(double id);

// The model's parameters by ORDEM: all of them, or only those that are not internal.
std::vector<ParametroModelo> leParametros(double idModelo, bool somenteVisiveis);
// The model's data queries, masters first (by their master, top level first).
std::vector<ConsultaModelo> leConsultasDados(double idModelo);
// The search SQL of the model's parameter of that name (any case); empty when it has none.
QString sqlPesquisaParametro(double idModelo, const QString& nomeParametro);

// Refuses (kavro::Error naming the query) a text that is not one query.
void verificaConsultaModelo(const QString& sql, const QString& nomeConsulta);

// Clears the IN-list key and writes each line that is not blank under it: always as CARACTER, and
// also as NUMERO when the line reads as a number and as DATA when it reads as a day, so that a query
// may join the column of the type it compares.
void gravaListaParametro(int chave, const QStringList& linhas);

// The name a document is written under in the private folder: the last part of `nomeArquivo` (after
// any "/" or "\"), without characters a file name cannot hold, with the extension ".odt" (the
// documents are always ODT); "documento.odt" when nothing is left.
QString nomeArquivoDocumento(const QString& nomeArquivo);

} // namespace kavro::printing
