// The element tree as the solution file holds it: imported solutions as
// "import" elements naming their files, dynamic folders without the elements
// made from the disk.
#pragma once

class ProjectElement;
class XMLDocument;
class XMLElement;

// A new XML element for the element and its subtree, made through the
// document's element factory; the caller places it. With sorted, children
// are written as configurations, folders, files and then the rest, each by
// name. An empty "Name" and a folder's "file_name" are dropped from the
// element itself (which becomes modified).
XMLElement *solutionToXml(XMLDocument &document, ProjectElement *element, bool sorted);
