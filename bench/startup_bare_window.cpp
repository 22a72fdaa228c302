// A bare reference: a main window with the same kinds of controls, which lists one folder into its list
// in the plainest way Qt offers, then shows. Usage: startup_bare_window FOLDER (bench/startup.sh ends it at
// its first frame, as it ends the program)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&Fichier")->addAction("Quitter");
    window.menuBar()->addMenu("Edition")->addAction("Copier");
    auto* area = new QWidget;
    window.setCentralWidget(area);
    auto* category = new QComboBox(area);
    category->setGeometry(20, 20, 213, 20);
    category->addItem("Cobol");
    auto* language = new QComboBox(area);
    language->setGeometry(20, 52, 213, 20);
    language->addItem("Batch");
    auto* list = new QListWidget(area);
    list->setGeometry(20, 84, 213, 328);
    list->setUniformItemSizes(true);
    if (argc > 1)
        list->addItems(
            QDir(QString::fromLocal8Bit(argv[1])).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
    (new QLabel("....+.*A.1.B..+....2", area))->setGeometry(249, 2, 453, 17);
    auto* text = new QPlainTextEdit(area);
    text->setGeometry(245, 20, 457, 392);
    text->setReadOnly(true);
    (new QPushButton("Copier", area))->setGeometry(599, 432, 103, 20);
    auto* box = new QGroupBox(area);
    box->setGeometry(20, 424, 332, 36);
    for (int i = 0; i < 8; ++i)
        (new QRadioButton(box))->setGeometry(75 + 22 * i, 7, 21, 20);
    (new QCheckBox(box))->setGeometry(263, 7, 21, 20);
    (new QLineEdit(")", box))->setGeometry(286, 7, 35, 22);
    auto* endings = new QGroupBox(area);
    endings->setGeometry(364, 424, 183, 36);
    (new QRadioButton("CR", endings))->setGeometry(9, 7, 47, 20);
    window.resize(722, 500);
    window.show();
    return application.exec();
}
