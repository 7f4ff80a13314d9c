import type { HostBinding } from "../host/binding";
import { fail, ok, type Result } from "../result";

export interface TextFile {
  suggestedName: string;
  contentType: string;
  text: string;
}

export interface SavedFile {
  /** False when the person closed the save dialog without saving. */
  saved: boolean;
  name: string;
}

export interface FileSaver {
  /** Offers the text as a file: the host's save dialog inside the app, a download in a browser. */
  saveText(file: TextFile): Promise<Result<SavedFile>>;
}

// Outside the host the browser's own download saves the file; it cannot report a cancel.
export function createDownloadSaver(page?: Document): FileSaver {
  return {
    saveText: async ({ suggestedName, contentType, text }) => {
      try {
        const doc = page ?? document;
        const url = URL.createObjectURL(new Blob([text], { type: contentType }));
        const link = doc.createElement("a");
        link.href = url;
        link.download = suggestedName;
        link.rel = "noopener";
        doc.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60_000);
        return ok({ saved: true, name: suggestedName });
      } catch {
        return fail("INTERNAL_ERROR", null);
      }
    },
  };
}

/**
 * Inside the host a blob download has nowhere to go: the host shows its save dialog and writes
 * the text whole (or leaves the old file). A name it cannot use, or a write that fails, is
 * "SAVE_FAILED".
 */
export function createHostSaver(host: Pick<HostBinding, "saveFile">): FileSaver {
  return {
    saveText: async ({ suggestedName, contentType, text }) => {
      try {
        const answer = await host.saveFile({ suggestedName, contentType, text });
        return ok({ saved: answer.saved === true, name: String(answer.name) });
      } catch {
        return fail("SAVE_FAILED", null);
      }
    },
  };
}
