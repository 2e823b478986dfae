// How the process makes the transcoders that Xerces decodes its input with. Xerces's service for ICU opens a
// converter, in ICU's memory, before it allocates the transcoder that is to hold it, and loses the converter
// if that allocation throws: a parse may not be refused there.
#pragma once

// Puts a transcoding service of the module's in front of the one that XMLPlatformUtils::Initialize made. Call
// it after each Initialize, under the same lock.
void InstallTranscoders();
