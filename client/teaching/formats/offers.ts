import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import type { FormatView } from "../../core/service/catalogue/teacherFormats";

export interface FormatOffers {
  edit: boolean;
  save: boolean;
  compile: boolean;
  approve: boolean;
  publish: boolean;
  fork: boolean;
  readiness: boolean;
  // Setting the default also needs a readiness check in this visit.
  setDefault: boolean;
  // The version's plan is shown only while it describes what the screen shows.
  showPlan: boolean;
}

/** Whether the version's current compile has a review naming its hash. */
export function isApproved(view: FormatView): boolean {
  const hash = view.version.compiledHash;
  return hash !== null && view.reviews.some((r) => r.compiledHash === hash);
}

/** What the format screen offers, from the version, local changes and the member's rights. */
export function formatOffers(view: FormatView, changed: boolean, member: Member): FormatOffers {
  const v = view.version;
  const author = hasCapability(member, "content.author");
  const draft = v.state === "draft";
  const compiledNow =
    v.compiledHash !== null && v.compiledRevision === v.revision && v.plan !== null;
  const ready = draft && !changed && compiledNow && v.plan!.valid;
  return {
    edit: draft && author,
    save: draft && changed && author,
    compile: draft && !changed && author,
    approve: ready && !isApproved(view) && hasCapability(member, "content.review"),
    publish: ready && isApproved(view) && hasCapability(member, "content.publish"),
    fork: !draft && author,
    readiness: !draft && author,
    setDefault: !draft && hasCapability(member, "content.publish"),
    showPlan: !changed && v.plan !== null && v.compiledRevision === v.revision,
  };
}
