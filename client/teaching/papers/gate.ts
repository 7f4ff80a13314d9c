import type { PaperView } from "../../core/service/catalogue/teacherAuthoring";

/** Whether another reviewer has approved this very revision of the paper. */
export function isApprovedNow(view: PaperView): boolean {
  return view.reviews.some(
    (r) => r.decision === "approved" && r.paperRevision === view.paper.revision,
  );
}

/** A paper cannot be published from here with findings, or while it waits for a second review. */
export function isPublishBlocked(view: PaperView): boolean {
  return view.issues.length > 0 || (view.reviewRequired && !isApprovedNow(view));
}

/** The staff console's papers tab for this school, in the interface language. */
export function staffConsolePath(schoolId: string, locale: string): string {
  return `/admin/schools/${encodeURIComponent(schoolId)}?tab=papers${locale === "mr" ? "&lang=mr" : ""}`;
}
